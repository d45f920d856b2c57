// The script class Facebook as scripts see it: nothing is available on the
// desktop, and every call chains.
#include <gtest/gtest.h>

#include "tests/services/sensor_script_app.h"

namespace services_testing {
namespace {

TEST(FacebookTest, IsUnavailableAndChains) {
  script_app app("net");
  ASSERT_NE(app.vm, nullptr);
  EXPECT_EQ(app.run(u"var f = new Facebook(\"app\"); = f.isAvailable(); = \" \";"
                    u"= f.login(1, 2).request().logout() == f;"),
            "false true");
  EXPECT_EQ(app.errors(u"try { new Facebook(); } catch (e) { = e; }"), "parameter 0, expecting string");
}

}  // namespace
}  // namespace services_testing
