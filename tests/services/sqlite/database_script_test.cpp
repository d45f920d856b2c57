// Database as an application's scripts see it, beside the script tests of
// tests/scripts: paths in the application's data, the result codes, the
// library's failure text, parameters in arrays at the depth limit, and a row enumerated.
#include <gtest/gtest.h>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

class DatabaseScriptTest : public ::testing::Test {
 protected:
  script_app app{"sqlite"};
};

TEST_F(DatabaseScriptTest, DataPathsAreTheApplicationsFolder) {
  EXPECT_EQ(app.run(u"var db = Database.open(\"data://rows.db\"); = db.exec(\"CREATE TABLE t(a)\"); db.close();"),
            "101");
  EXPECT_TRUE(app.folder.exists("demo/rows.db"));
}

TEST_F(DatabaseScriptTest, AFileOutsideTheDataIsWarnedAbout) {
  std::string outside = app.folder.file("outside.db");
  std::string log = app.run(u"Database.open(\"" + std::u16string(outside.begin(), outside.end()) + u"\").close();");
  EXPECT_EQ(log, "Log-W:\t0\tDestination should starts with 'data://'. Destination: '" + outside + "'\n");
  EXPECT_TRUE(app.folder.exists("outside.db"));
}

TEST_F(DatabaseScriptTest, ResultCodesAreTheClassesConstants) {
  EXPECT_EQ(app.run(u"= Database.BUSY + \" \" + Database.DONE + \" \" + Database.ROW + \" \" + Database.SCHEMA +"
                    u"\" \" + Database.ERROR;"),
            "5 101 100 17 1");
}

TEST_F(DatabaseScriptTest, AFileThatCannotBeOpenedRaisesTheLibrarysText) {
  EXPECT_EQ(app.errors(u"try { Database.open(\"data://no_such_folder/x.db\"); } catch (e) { = e; }"),
            "unable to open database file");
}

// Arrays among the parameters are flattened down to 32 levels of nesting.
TEST_F(DatabaseScriptTest, ParametersNestUpTo32Deep) {
  app.run(u"var db = Database.open(\"data://nest.db\");"
          u"function nested(depth) { var v = 5; for (var i = 0; i < depth; ++i) v = [v]; return v; }");
  EXPECT_EQ(app.run(u"var r = db.exec(\"SELECT ?\", nested(32)); = r[0]; r.close();"), "5");
  EXPECT_EQ(app.errors(u"try { db.exec(\"SELECT ?\", nested(33)); } catch (e) { = e; }"),
            "wrong type of SQL parameter #1");
}

// A column is named by its index, a symbol or a string; a key of any other
// type names none, not the first.
TEST_F(DatabaseScriptTest, AKeyOfAnotherTypeNamesNoColumn) {
  app.run(u"var db = Database.open(\"data://keys.db\"); var ds = db.exec(\"SELECT 7 AS a, 8 AS b\");");
  EXPECT_EQ(app.run(u"= ds[0] + \" \" + ds[1] + \" \" + ds[#b] + \" \" + ds[\"a\"];"), "7 8 8 7");
  for (const char16_t* key : {u"0.0", u"null", u"false", u"[0]"}) {
    EXPECT_EQ(app.errors(u"try { ds[" + std::u16string(key) + u"]; } catch (e) { = e; }"),
              "Field with the index is not found")
        << std::string(key, key + std::char_traits<char16_t>::length(key));
  }
}

// Enumerating a row gives each column once, in order, and stops after the
// last; a closed dataset gives nothing.
TEST_F(DatabaseScriptTest, EnumeratingARowStopsAfterItsLastColumn) {
  app.run(u"var db = Database.open(\"data://rows.db\"); var ds = db.exec(\"SELECT 7 AS a, 8 AS b, 9 AS c\");");
  EXPECT_EQ(app.run(u"var s = \"\"; for (var v in ds) s += v + \";\"; = s;"), "7;8;9;");
  EXPECT_EQ(app.run(u"s = \"\"; for (var (i, v) in ds) s += i + \"=\" + v + \";\"; = s;"), "0=7;1=8;2=9;");
  EXPECT_EQ(app.run(u"ds.close(); var n = 0; for (var v in ds) ++n; = n;"), "0");
}

}  // namespace
}  // namespace services_testing
