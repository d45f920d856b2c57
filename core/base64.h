#pragma once
// Base64 text of bytes: the standard alphabet, '=' padding, no line breaks.
#include "core/str.h"
#include "core/stream.h"

namespace tool {

// False when the stream refused the text.
bool base64_encode(slice<byte> data, stream_o<char>& out);
bool base64_encode(slice<byte> data, array<char>& out);
// std::bad_alloc when the text cannot be had.
string base64(slice<byte> data);

}  // namespace tool
