// Call, SMS and mail without a window, and the camera without a device.
#include "host/dialogs.h"
#include "host/webcam.h"
#include "tests/host/host_session.h"
#include "tests/scratch_folder.h"

namespace qv_host_test {
namespace {

struct DialogsTest : ::testing::Test {
  qvtest::scratch_folder folder;
};

TEST_F(DialogsTest, SmsWritesExactlyTwoConsoleLines) {
  host_session s(folder, "none.app");
  std::string before = s.text();
  EXPECT_TRUE(showSmsDialog(u"555", u"hello"));
  EXPECT_EQ(s.text().substr(before.size()), "SMS To 555\n\tText:\nhello\n");
}

TEST_F(DialogsTest, MailWritesAttachmentsBeforeTheBody) {
  host_session s(folder, "none.app");
  std::string before = s.text();
  EXPECT_TRUE(showMailDialog(u"a@x", u"c@x", u"b@x", u"Hi", u"Body text", u"/f.txt"));
  EXPECT_EQ(s.text().substr(before.size()),
            "Mail To a@x\n\tCC: c@x\n\tBCC: b@x\n\tSubject: Hi\n\tAttachments: /f.txt\n\tBody:\nBody text\n");
}

TEST_F(DialogsTest, CallBecomesALogLineWithoutAWindow) {
  host_session s(folder, "none.app");
  std::string before = s.text();
  EXPECT_TRUE(showCallDialog(u"555 %s"));
  EXPECT_EQ(s.text().substr(before.size()), "Log-M:\tCall to 555 %s\n");
}

// Before a host exists (or after it is gone) a message box still reaches
// the user, on the standard error stream, and counts as confirmed.
TEST(DialogsWithoutHost, MessageBoxGoesToStandardError) {
  ASSERT_EQ(quorvin::Host::instance(), nullptr);
  ::testing::internal::CaptureStderr();
  bool confirmed = showMessageBox(u"Disk full \u00e9");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Quorvin: Disk full \xC3\xA9\n");
  EXPECT_TRUE(confirmed);
}

TEST_F(DialogsTest, SnapshotWithoutACameraFailsClearlyAndWritesNoFile) {
  folder.write("quorvin.ini", "[emulator]\ncamera.show_confirmation_dlg=1\n");
  host_session s(folder, "none.app");
  std::string before = s.text();
  // No system has this many video devices.
  EXPECT_FALSE(takeWebcamSnapshot(tool::wide_of(folder.file("shot.png")), 4000));
  EXPECT_EQ(s.text().substr(before.size()),
            "Unable to determine web cam driver! error 2\nLog-M:\tUnable to determine web cam driver!\n");
  EXPECT_FALSE(folder.exists("shot.png"));
}

// A taken frame is written as a PNG file, confirmed as the setting says; a
// file that cannot be written is reported on the console.
TEST_F(DialogsTest, TakenFrameIsSavedOrItsFailureReported) {
  CameraFrame frame;
  frame.width = 2;
  frame.height = 1;
  frame.pixels = {0xFFFF0000u, 0xFF0000FFu};
  for (auto [setting, confirmation] : {std::pair{"1", "Log-M:\tSnapshot succesfully created!\n"}, {"0", ""}}) {
    folder.write("quorvin.ini", std::string("[emulator]\ncamera.show_confirmation_dlg=") + setting + "\n");
    host_session s(folder, "none.app");
    std::string before = s.text();
    EXPECT_TRUE(saveWebcamFrame(frame, tool::wide_of(folder.file("shot.png"))));
    EXPECT_EQ(s.text().substr(before.size()), confirmation);
    EXPECT_EQ(folder.read("shot.png").substr(1, 3), "PNG");
    before = s.text();
    EXPECT_FALSE(saveWebcamFrame(frame, tool::wide_of(folder.file("no/such/folder/shot.png"))));
    EXPECT_EQ(s.text().substr(before.size(), 37), "Unable to save the web cam snapshot: ");
  }
}

}  // namespace
}  // namespace qv_host_test
