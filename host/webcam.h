#pragma once
// The emulated camera: one frame of the computer's webcam (the first V4L2
// device), saved as a PNG file. The snapshot counts as taken only when the
// file was written.
#include <string>

#include "core/wstr.h"
#include "platform/video_capture.h"

// Takes the frame and writes it to the (already resolved) path, with the
// console lines and confirmation boxes of the emulator. The camera device's
// index is a parameter so tests can name one that does not exist.
bool takeWebcamSnapshot(const tool::wstring& resolvedPath, int deviceIndex = 0);

// The second half of a snapshot: writes the taken frame to the file, with
// the console line of a failure or the confirmation box of a success.
bool saveWebcamFrame(const CameraFrame& frame, const tool::wstring& file);
