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

}  // namespace
}  // namespace qv_host_test
