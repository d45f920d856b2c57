#pragma once
// The pixel size recorded in a BMP file's header, read without decoding the
// pixels (the emulator only needs the skin bitmap's size).
#include <string>

// True with the width and height (both above 0) of a readable BMP file with
// an OS/2 core header or a Windows info header of any later version.
bool readBitmapSize(const std::string& path, int& width, int& height);
