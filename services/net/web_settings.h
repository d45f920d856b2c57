#pragma once
// The web client's settings, from the "[web]" section of the program's
// settings file:
//   defaultHost=NAME                 the host of a client not yet opened
//                                    (default "localhost")
//   acceptUnknownAuthorities=1       certificates from authorities outside
//                                    the trusted store pass (default 0)
//   authorityFile=PATH               a bundle of trusted certificates used
//                                    instead of the system's
#include <string>

#include "services/net/web_client.h"

struct web_settings {
  std::string defaultHost = "localhost";
  web_security security;
};

// The defaults for a missing file or key.
web_settings read_web_settings(const std::string& settingsPath);
