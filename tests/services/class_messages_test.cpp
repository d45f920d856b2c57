// The members of WebClient, AudioPlayer, AudioRecorder, Unzip and Dataset
// called with `this` set to something of another class (an object of
// another services class, a plain object, a class), and their
// properties read on the class itself: each is refused with its class's
// message.
#include <gtest/gtest.h>

#include <string>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

constexpr const char* receivers[] = {"new Zip(\"data://foreign.zip\")", "{}", "Object"};

struct member_case {
  const char* member;     // the method called, or a property read on its class
  const char* arguments;  // for a method: its arguments after `this`
  const char* message;
};

constexpr char destroyed[] = "Object already destroyed";
constexpr char disposed[] = "Disposed object exception!";
constexpr char archive_closed[] = "Archive is closed!";
constexpr char rows_closed[] = "Recordset is already closed";

constexpr member_case methods[] = {
    {"WebClient.open", "\"example.test\"", destroyed},
    {"WebClient.getData", "\"/\"", destroyed},
    {"WebClient.postData", "\"/\", \"x\"", destroyed},
    {"WebClient.postFile", "\"/\", \"data://foreign.zip\"", destroyed},
    {"WebClient.cancel", "", destroyed},
    {"WebClient.addHeader", "\"X-A\", \"1\"", destroyed},
    {"WebClient.removeAllHeaders", "", destroyed},
    {"AudioPlayer.play", "", disposed},
    {"AudioPlayer.pause", "", disposed},
    {"AudioPlayer.stop", "", disposed},
    {"AudioPlayer.loop", "true", disposed},
    {"AudioPlayer.seek", "10", disposed},
    {"AudioPlayer.dispose", "", disposed},
    {"AudioRecorder.openFile", "\"data://take.wav\"", disposed},
    {"AudioRecorder.record", "", disposed},
    {"AudioRecorder.dispose", "", disposed},
    {"Unzip.first", "", archive_closed},
    {"Unzip.next", "", archive_closed},
    {"Unzip.unzip", "\"data://\"", archive_closed},
    {"Unzip.close", "", archive_closed},
    {"Dataset.next", "", rows_closed},
    {"Dataset.close", "", rows_closed},
    {"Dataset.name", "0", rows_closed},
};

constexpr member_case properties[] = {
    {"WebClient.host", "", destroyed},       {"WebClient.timeout", "", destroyed},
    {"WebClient.state", "", destroyed},      {"WebClient.data", "", destroyed},
    {"WebClient.errorCode", "", destroyed},  {"WebClient.errorMessage", "", destroyed},
    {"AudioPlayer.playing", "", disposed},   {"AudioPlayer.position", "", disposed},
    {"AudioPlayer.duration", "", disposed},  {"Unzip.count", "", archive_closed},
    {"Unzip.currentFileInfo", "", archive_closed}, {"Dataset.length", "", rows_closed},
    {"Dataset.valid", "", rows_closed},
};

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(ClassMessages, MembersRefuseReceiversOfOtherClassesWithTheirClassMessage) {
  script_app app("net media zip sqlite");
  ASSERT_NE(app.vm, nullptr);
  for (const member_case& c : methods) {
    SCOPED_TRACE(c.member);
    for (const char* r : receivers) {
      SCOPED_TRACE(r);
      std::string call = std::string(c.member) + ".call(" + r + (*c.arguments ? ", " : "") + c.arguments + ")";
      EXPECT_EQ(app.errors(wide("try { " + call + "; } catch (e) { = e; }")), c.message);
    }
  }
  for (const member_case& c : properties) {
    SCOPED_TRACE(c.member);
    EXPECT_EQ(app.errors(wide(std::string("try { = ") + c.member + "; } catch (e) { = e; }")), c.message);
  }
}

}  // namespace
}  // namespace services_testing
