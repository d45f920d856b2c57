/*
 * Takes one camera frame and saves it as a PNG: the camera is described, then the frame captured,
 * then the file written, and the first step that fails ends the snapshot with false. Each of these
 * failures sends a line to the host's console, while message boxes also need the confirmation
 * setting. Without a host there is neither, but the capture and the save still run.
 */
#include "host/webcam.h"

#include "core/codepage.h"
#include "host/base/virtual_path.h"
#include "host/dialogs.h"
#include "host/settings.h"
#include "host/shell_host.h"
#include "platform/png_file.h"

namespace {

void console_text(const tool::wstring& text) {
  if (quorvin::Host* host = quorvin::Host::instance()) host->writeText(text);
}


bool confirmations_on() {
  quorvin::Host* host = quorvin::Host::instance();
  return host && cameraSetting(host->settings().settingsPath, "camera.show_confirmation_dlg");
}

}  // namespace

// The video-format dialog of the original's capture driver has no
// counterpart here, so its setting is not read.
bool takeWebcamSnapshot(const tool::wstring& path, int deviceIndex) {
  tool::wstring resolved = path;
  resolveVirtualPath(resolved, false);
  CameraInfo info;
  int error = 0;
  if (!describeCamera(deviceIndex, info, error)) {
    console_text(tool::wstring::format(u"Unable to determine web cam driver! error %d\n", error));
    if (confirmations_on()) showMessageBox(u"Unable to determine web cam driver!");
    return false;
  }
  console_text(tool::wstring::format(u"Determine WebCam driver : %s, version %s\n", tool::wide_of(info.card).c_str(),
                                     tool::wide_of(info.version).c_str()));
  CameraFrame frame;
  std::string reason;
  if (!captureFrame(deviceIndex, frame, reason)) {
    // Unlike a camera that cannot be described, a failed capture shows no message box, even with
    // confirmations on.
    console_text(tool::wstring::format(u"Unable to take a web cam snapshot: %s\n", tool::wide_of(reason).c_str()));
    return false;
  }
  return saveWebcamFrame(frame, resolved);
}

bool saveWebcamFrame(const CameraFrame& frame, const tool::wstring& file) {
  std::string reason;
  if (!writePngRgb(tool::utf8_of(file), frame.width, frame.height, frame.pixels.data(), reason)) {
    console_text(tool::wstring::format(u"Unable to save the web cam snapshot: %s\n", tool::wide_of(reason).c_str()));
    return false;
  }
  // Reached only after the write succeeded; the setting decides about the box, not about the
  // result.
  if (confirmations_on()) showMessageBox(u"Snapshot succesfully created!");
  return true;
}
