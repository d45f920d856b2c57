#pragma once
// One still frame from a V4L2 camera (/dev/video<N>), as opaque 32-bit
// pixels. Only what the emulated camera needs: the device's name and
// version, and a single captured frame in YUYV or 24-bit RGB/BGR.
#include <cstdint>
#include <string>
#include <vector>

struct CameraInfo {
  std::string card;     // the device's name
  std::string version;  // "major.minor.patch" of its driver
};

struct CameraFrame {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // 0xFFRRGGBB, rows top to bottom
};

// The device's description; false with errno's value in `error` when there
// is no such device or it is no capture device.
bool describeCamera(int index, CameraInfo& info, int& error);

// Opens the device, takes one frame and closes it again. False with a
// reason when the device cannot be used or gave no frame in time.
bool captureFrame(int index, CameraFrame& frame, std::string& reason);
