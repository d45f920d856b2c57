// Every member of the data and device classes, called with `this` set to
// objects of other classes (another native class, a plain object, a class,
// an object or class of this folder's own), refuses the call with its class's
// message and touches nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

// The receivers tried, each made once by the prelude.
struct receiver {
  const char* name;
  const char* make;
};
constexpr receiver receivers[] = {
    {"paint", "new Paint()"},
    {"plain", "new Object()"},
    {"klass", "Object"},
    {"db", "Database.open(\"data://foreign.db\")"},
    {"rows", "db.exec(\"SELECT 1\")"},
    {"zip", "new Zip(\"data://foreign.zip\")"},
    {"unzip", "new Unzip(\"data://missing.zip\")"},
    {"sensor", "new Sensor(#tilt, 100)"},
    {"gps", "new GPS()"},
    {"sha1", "SHA1"},
};

struct member_case {
  const char* member;     // the function called
  const char* arguments;  // its arguments after `this`
  const char* own;        // the receiver of its own class, left out
  const char* message;
};

constexpr char destroyed[] = "Object already destroyed";
constexpr char db_closed[] = "DB is already closed";
constexpr char rows_closed[] = "Recordset is already closed";
constexpr char archive_closed[] = "Archive is closed!";
constexpr char disposed[] = "Disposed object exception!";

constexpr member_case cases[] = {
    {"SHA1.string", "\"abc\"", "sha1", destroyed},
    {"SHA1.bytes", "SHA1.string(\"abc\")", "sha1", destroyed},
    {"SHA1.file", "\"data://foreign.db\"", "sha1", destroyed},
    {"MD5.string", "\"abc\"", "", destroyed},
    {"AES.fileEncrypt", "\"data://a\", \"data://b\", \"key\"", "", destroyed},
    {"AES.fileDecrypt", "\"data://a\", \"data://b\", \"key\"", "", destroyed},
    {"Database.open", "\"data://other.db\"", "", db_closed},
    {"Database.exec", "\"SELECT 1\"", "db", db_closed},
    {"Database.close", "", "db", db_closed},
    {"Database.lastInsertedID", "", "db", db_closed},
    {"Dataset.next", "", "rows", rows_closed},
    {"Dataset.close", "", "rows", rows_closed},
    {"Dataset.name", "0", "rows", rows_closed},
    {"Zip.add", "\"data://foreign.db\"", "zip", archive_closed},
    {"Zip.close", "", "zip", archive_closed},
    {"Unzip.first", "", "unzip", archive_closed},
    {"Unzip.next", "", "unzip", archive_closed},
    {"Unzip.unzip", "\"data://\"", "unzip", archive_closed},
    {"Unzip.close", "", "unzip", archive_closed},
    {"Sensor.start", "", "sensor", disposed},
    {"Sensor.resume", "", "sensor", disposed},
    {"Sensor.pause", "", "sensor", disposed},
    {"Sensor.dispose", "", "sensor", disposed},
    {"GPS.start", "1", "gps", disposed},
    {"GPS.resume", "", "gps", disposed},
    {"GPS.pause", "", "gps", disposed},
    {"GPS.dispose", "", "gps", disposed},
};

std::u16string wide(const std::string& s) { return std::u16string(s.begin(), s.end()); }

TEST(ForeignReceivers, EveryMemberRefusesObjectsOfOtherClassesWithItsClassMessage) {
  script_app app("crypto sqlite zip sensor");
  ASSERT_NE(app.vm, nullptr);
  std::string prelude;
  for (const receiver& r : receivers) prelude += std::string("var ") + r.name + " = " + r.make + ";";
  ASSERT_EQ(app.run(wide(prelude)), "");
  for (const member_case& c : cases) {
    SCOPED_TRACE(c.member);
    for (const receiver& r : receivers) {
      if (std::string(r.name) == c.own) continue;
      SCOPED_TRACE(r.name);
      std::string call = std::string(c.member) + ".call(" + r.name + (*c.arguments ? ", " : "") + c.arguments + ")";
      EXPECT_EQ(app.errors(wide("try { " + call + "; } catch (e) { = e; }")), c.message);
    }
  }
  // The objects of the classes' own are untouched by all this.
  EXPECT_EQ(app.run(u"= db.exec(\"SELECT 2\")[0] + \" \" + rows[0] + \" \" + rows.valid;"), "2 1 true");
}

}  // namespace
}  // namespace services_testing
