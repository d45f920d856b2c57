#pragma once
// What the script class WebClient (web_client_binding.cpp) holds for an
// object, for checks from outside the binding.
#include <cstddef>

#include "engine/nolvek_api.h"

// The links a WebClient object holds: one per request whose last event has
// not been handled yet; 0 for any other value or an object without a client.
size_t webClientLinkCount(nolvek_value client);
