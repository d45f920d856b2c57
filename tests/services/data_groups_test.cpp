// The data classes reach an application through its manifest: each group
// ("crypto", "sqlite", "zip") brings its classes and no others, and a
// Database answers rows of its own group's Dataset class whatever a script
// binds to the name.
#include <gtest/gtest.h>

#include <string>

#include "tests/case_name.h"
#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

struct group_case {
  const char* source;  // the manifest's "uses" value
  const char* name;
  const char* present;  // the data classes the application has, in order
};

void PrintTo(const group_case& c, std::ostream* os) { qvtest::print_source(c.source, os); }

constexpr const char16_t* kPresence =
    u"var names = [\"MD5\", \"SHA1\", \"AES\", \"Database\", \"Dataset\", \"Zip\", \"Unzip\"], found = [];"
    u"for (var i = 0; i < names.length; i++) {"
    u"  try { eval(names[i]); found.push(names[i]); } catch (e) { }"
    u"}"
    u"= found.join(\" \");";

class DataGroups : public ::testing::TestWithParam<group_case> {};

TEST_P(DataGroups, AnApplicationHasTheDataClassesOfTheGroupsItsManifestUses) {
  script_app app(GetParam().source);
  ASSERT_NE(app.vm, nullptr);
  EXPECT_EQ(app.run(kPresence), GetParam().present);
}

INSTANTIATE_TEST_SUITE_P(
    Manifests, DataGroups,
    ::testing::Values(group_case{"", "no uses line", ""},
                      group_case{"ui, net", "other groups only", ""},
                      group_case{"crypto", "crypto", "MD5 SHA1 AES"},
                      group_case{"sqlite", "sqlite", "Database Dataset"},
                      group_case{"zip", "zip", "Zip Unzip"},
                      group_case{"zip sqlite crypto", "all three", "MD5 SHA1 AES Database Dataset Zip Unzip"}),
    [](const ::testing::TestParamInfo<group_case>& info) { return qvtest::case_name(info.param.name, info.index); });

TEST(DataGroupsDataset, RowsAreOfTheGroupsDatasetWhateverTheScriptCallsDataset) {
  script_app app("sqlite");
  ASSERT_NE(app.vm, nullptr);
  EXPECT_EQ(app.run(u"var Original = Dataset; Dataset = null;"
                    u"class Shadow { } Dataset = Shadow;"
                    u"var db = Database.open(\"data://rows.db\");"
                    u"db.exec(\"CREATE TABLE t(a)\"); db.exec(\"INSERT INTO t VALUES (7)\");"
                    u"var rows = db.exec(\"SELECT a FROM t\");"
                    u"= (rows instanceof Original) + \" \" + (rows instanceof Shadow) + \" \" + rows[0];"
                    u"rows.close(); db.close();"),
            "true false 7");
}

}  // namespace
}  // namespace services_testing
