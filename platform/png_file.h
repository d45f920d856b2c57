#pragma once
// Writing opaque 32-bit pixels as an 8-bit RGB PNG file.
#include <cstdint>
#include <string>

// Pixels are 0xAARRGGBB words, rows top to bottom with no padding; alpha is
// ignored. The file is written through a temporary file renamed on success,
// so a failure leaves no partial image. False with a reason on failure.
bool writePngRgb(const std::string& path, int width, int height, const uint32_t* pixels,
                 std::string& error);
