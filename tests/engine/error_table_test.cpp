// The error table: one row per code, its name, code and format agree with what
// the raisers and the formatter use.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/error.h"

namespace qvtest {

using namespace nlv;

namespace {

struct error_row {
  const char* name;
  int code;
  int named_code;
  const char* format;
};

#define QV_TEST_ERROR_ROW(name, code, format) {#name, code, error_##name, format},
const error_row error_rows[] = {QV_SCRIPT_ERRORS(QV_TEST_ERROR_ROW)};
#undef QV_TEST_ERROR_ROW

TEST(ErrorTable, EveryCodeIsUniqueAndItsNameAndFormatAreItsOwn) {
  std::set<int> codes;
  std::set<std::string> names;
  for (const error_row& row : error_rows) {
    SCOPED_TRACE(row.name);
    EXPECT_TRUE(codes.insert(row.code).second);
    EXPECT_TRUE(names.insert(row.name).second);
    EXPECT_EQ(row.named_code, row.code);
    EXPECT_STREQ(error_message_format(row.code), row.format);
  }
}

TEST(ErrorTable, ACodeOutsideTheTableHasTheUnknownErrorFormat) {
  for (int code : {-1, 33, 34, 38, 4101, 8191, 8193})
    EXPECT_STREQ(error_message_format(code), "Unknown error") << code;
}

}  // namespace

}  // namespace qvtest
