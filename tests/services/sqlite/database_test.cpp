// SQLite connections: how texts of several statements run, what comes back,
// parameter binding, datasets, closing, and damaged database files.
#include "services/sqlite/database.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "services/sqlite/sql_codes.h"
#include "tests/scratch_folder.h"
#include "tests/services/test_bytes.h"

using namespace services_testing;
using namespace std::literals;

// g++ 12 warns that variants built in the parameter lists below may be read
// uninitialised; they are not (a known false report for std::variant).
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

namespace {

// Each test in a fresh folder.
class in_folder : public ::testing::Test {
 protected:
  qvtest::scratch_folder folder;
};

class Database : public in_folder {
 protected:
  // A failed assertion here keeps the test body from running, so the tests can use db and the
  // table t without checking them again. CREATE TABLE returns no rows, so success shows as
  // sql_done, the code of a finished step, not as sql_ok.
  void SetUp() override {
    std::string error;
    db = SqliteDatabase::open(folder.file("test.db"), error);
    ASSERT_TRUE(db) << error;
    ASSERT_EQ(run("CREATE TABLE t(id INTEGER PRIMARY KEY, name TEXT, score REAL, data BLOB)"), sql_done);
  }

  // The result code of a text that returns no rows.
  int run(std::string_view sql, std::vector<sql_param> params = {}) {
    // The kind is checked with EXPECT because ASSERT cannot be used in a function that returns a
    // value. After a mismatch the test is marked failed but goes on with whatever code came back.
    sql_exec_result r = db->exec(sql, params);
    EXPECT_EQ(r.kind, sql_exec_result::result_code) << sql << ": " << r.error;
    return r.code;
  }
  // The counterpart of run for texts that must give rows. The caller takes ownership of the
  // dataset, which already stands on its first row.
  std::unique_ptr<SqliteDataset> rows(std::string_view sql, std::vector<sql_param> params = {}) {
    sql_exec_result r = db->exec(sql, params);
    EXPECT_EQ(r.kind, sql_exec_result::rows) << sql << ": " << r.error << " code " << r.code;
    return std::move(r.dataset);
  }
  // In the empty table SQLite numbers these rows 1, 2 and 3; the duplicate key test counts on id 1
  // being taken.
  void add_three() {
    ASSERT_EQ(run("INSERT INTO t(name, score) VALUES ('a', 1.5), ('b', 2.5), ('c', 3.5)"), sql_done);
  }

  // Declared in the derived class, so it is destroyed before the scratch folder in the base class
  // that holds its file.
  std::unique_ptr<SqliteDatabase> db;
};

// Since exec has already stepped to "a", two calls of next reach "c" and the third finds the end.
// That third call also closes the dataset, which is why the close after it answers false. A query
// without any row gives no empty dataset but the code sql_done.
TEST_F(Database, AnInsertIsDoneAndAQueryGivesADatasetOnItsFirstRowOrDone) {
  add_three();
  auto ds = rows("SELECT name FROM t ORDER BY id");
  ASSERT_TRUE(ds);
  EXPECT_EQ(std::get<std::string_view>(ds->value(0)), "a");
  EXPECT_TRUE(ds->next());
  EXPECT_TRUE(ds->next());
  EXPECT_EQ(std::get<std::string_view>(ds->value(0)), "c");
  EXPECT_FALSE(ds->next());
  EXPECT_TRUE(ds->isClosed());
  EXPECT_FALSE(ds->next());
  EXPECT_FALSE(ds->close());
  EXPECT_EQ(run("SELECT name FROM t WHERE id > 100"), sql_done);
}

// How the end of a text decides the result: a single byte after the last
// statement is not read, two or more make another (possibly empty) one.
struct tail_case {
  const char* label;
  // A view with its own length, so that a text can go on past a zero byte.
  std::string_view sql;
  bool gives_rows;
  // Compared only when gives_rows is false; the 0 in the other cases is a filler.
  int code;
};

// GoogleTest finds this by its name and prints the label in place of the raw bytes of the struct.
void PrintTo(const tail_case& c, std::ostream* os) { *os << c.label; }

// The last statement decides: rows from an earlier SELECT are dropped when an INSERT follows, and
// an INSERT before a SELECT does not hide its rows. White space after the semicolon keeps the
// rows, while a comment or a second semicolon with a space after it ends in sql_misuse. A text
// without any statement answers sql_ok.
const tail_case tails[] = {
    {"plain", "SELECT 1", true, 0},
    {"semicolon", "SELECT 1;", true, 0},
    {"semicolon_line_break", "SELECT 1;\n", true, 0},
    {"semicolon_spaces", "SELECT 1;  \n", true, 0},
    {"trailing_comment", "SELECT 1; -- done", false, sql_misuse},
    {"second_semicolon_and_text", "SELECT 1;; ", false, sql_misuse},
    {"rows_then_insert", "SELECT 1; INSERT INTO t(name) VALUES ('x')", false, sql_done},
    {"insert_then_rows", "INSERT INTO t(name) VALUES ('x'); SELECT name FROM t", true, 0},
    {"empty", "", false, sql_ok},
    {"only_gaps", " \t\r\n", false, sql_ok},
    {"text_after_a_zero_byte_is_not_read", "SELECT 1\0; DROP TABLE t"sv, true, 0},
};

// SetUp runs anew for each case, so the rows that some texts insert do not reach the next one.
class ExecTails : public Database, public ::testing::WithParamInterface<tail_case> {};

TEST_P(ExecTails, DecideTheResult) {
  sql_exec_result r = db->exec(GetParam().sql, {});
  if (GetParam().gives_rows) {
    ASSERT_EQ(r.kind, sql_exec_result::rows) << r.code;
  } else {
    ASSERT_EQ(r.kind, sql_exec_result::result_code);
    EXPECT_EQ(r.code, GetParam().code);
  }
  r.dataset.reset();
  // WHERE 0 matches nothing, so the answer is sql_done whether or not the text inserted a row. If
  // t were gone the statement would not prepare, and run would report the wrong kind.
  EXPECT_EQ(run("SELECT * FROM t WHERE 0"), sql_done) << "the table must still be there";
}

// The labels become part of the test names, so they must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, ExecTails, ::testing::ValuesIn(tails),
                         [](const auto& info) { return std::string(info.param.label); });

TEST_F(Database, ParametersBindToTheFirstStatementOnly) {
  // The single ? of the second INSERT gets no value, and SQLite reads an unbound parameter as
  // null. So row 10 has a null name, not "first" again.
  ASSERT_EQ(run("INSERT INTO t(id, name) VALUES (?, ?); INSERT INTO t(id, name) VALUES (10, ?)",
                {int32_t(1), std::string("first")}),
            sql_done);
  auto ds = rows("SELECT id, name FROM t ORDER BY id");
  EXPECT_EQ(std::get<int32_t>(ds->value(0)), 1);
  EXPECT_EQ(std::get<std::string_view>(ds->value(1)), "first");
  ASSERT_TRUE(ds->next());
  EXPECT_EQ(std::get<int32_t>(ds->value(0)), 10);
  EXPECT_TRUE(std::holds_alternative<sql_null>(ds->value(1)));
}

TEST_F(Database, EachKindOfValueRoundTrips) {
  std::vector<uint8_t> blob{0, 1, 2, 255};
  ASSERT_EQ(run("INSERT INTO t(id, name, score, data) VALUES (?, ?, ?, ?)",
                {int32_t(-7), std::string("h\xC3\xA9llo"), 0.25, sql_blob{blob}}),
            sql_done);
  // The name is null because it was bound so, the data because the INSERT leaves the column out;
  // both read back as sql_null.
  ASSERT_EQ(run("INSERT INTO t(id, name) VALUES (?, ?)", {int32_t(8), sql_null{}}), sql_done);
  auto ds = rows("SELECT id, name, score, data FROM t ORDER BY id");
  EXPECT_EQ(std::get<int32_t>(ds->value(0)), -7);
  EXPECT_EQ(std::get<std::string_view>(ds->value(1)), "h\xC3\xA9llo");
  EXPECT_EQ(std::get<double>(ds->value(2)), 0.25);
  // A span has no comparison of its own, so the bytes are copied into a vector first.
  auto b = std::get<std::span<const uint8_t>>(ds->value(3));
  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.end()), blob);
  // Columns run from 0 to 3 here. An index outside them gives sql_absent, which is distinct from
  // the sql_null of a column that exists.
  EXPECT_TRUE(std::holds_alternative<sql_absent>(ds->value(4)));
  EXPECT_TRUE(std::holds_alternative<sql_absent>(ds->value(-1)));
  ASSERT_TRUE(ds->next());
  EXPECT_TRUE(std::holds_alternative<sql_null>(ds->value(1)));
  EXPECT_TRUE(std::holds_alternative<sql_null>(ds->value(3)));
}

// Empty is a value, not a missing one: an empty blob and an empty text are
// stored as such, of their own types, never as null.
TEST_F(Database, EmptyBlobAndTextStayEmptyValuesOfTheirType) {
  ASSERT_EQ(run("INSERT INTO t(id, name, data) VALUES (1, ?, ?)", {std::string(), sql_blob{}}), sql_done);
  // typeof lets SQLite itself name the stored type, so a null mistaken for an empty value would
  // show. SQLite stores NULL when a blob is bound through a null pointer, which an empty container
  // may well have.
  auto ds = rows("SELECT name, data, typeof(name), typeof(data) FROM t");
  EXPECT_EQ(std::get<std::string_view>(ds->value(0)), "");
  ASSERT_TRUE(std::holds_alternative<std::span<const uint8_t>>(ds->value(1)));
  EXPECT_TRUE(std::get<std::span<const uint8_t>>(ds->value(1)).empty());
  EXPECT_EQ(std::get<std::string_view>(ds->value(2)), "text");
  EXPECT_EQ(std::get<std::string_view>(ds->value(3)), "blob");
}

TEST_F(Database, IntegersReadAs32BitsAndTheRowIdAsItsLow32Bits) {
  // 4294967298 is 2^32 + 2, so its low 32 bits are 2.
  ASSERT_EQ(run("INSERT INTO t(id, name) VALUES (4294967298, 'big')"), sql_done);
  EXPECT_EQ(db->lastInsertedId(), 2);
  auto ds = rows("SELECT id, 1700000000000 FROM t");
  EXPECT_EQ(std::get<int32_t>(ds->value(0)), 2);
  // The low 32 bits are 3487918080, which is above INT32_MAX and so reads as -807049216.
  EXPECT_EQ(std::get<int32_t>(ds->value(1)), int32_t(uint32_t(1700000000000LL & 0xFFFFFFFF)));
  ds.reset();
  // 2147483648 is 2^31: only the sign bit of the 32 is set, which gives INT32_MIN.
  ASSERT_EQ(run("INSERT INTO t(id) VALUES (2147483648)"), sql_done);
  EXPECT_EQ(db->lastInsertedId(), INT32_MIN);
}

TEST_F(Database, AnUnbindableParameterStopsWithItsNumberAndError) {
  sql_exec_result r = db->exec("INSERT INTO t(id, name) VALUES (?, ?)", std::vector<sql_param>{int32_t(1), sql_unbindable{}});
  EXPECT_EQ(r.kind, sql_exec_result::result_code);
  EXPECT_EQ(r.code, sql_error);
  // Parameters are counted from 1, so the second one is number 2.
  EXPECT_EQ(r.bad_parameter, 2);
  EXPECT_EQ(run("SELECT * FROM t"), sql_done) << "nothing was inserted";
}

TEST_F(Database, AStatementThatDoesNotPrepareFailsWithTheMessageAfterEarlierOnesRan) {
  // Each statement is prepared only after the one before it has run, and nothing is rolled back.
  // The INSERT therefore stays although the text as a whole fails.
  sql_exec_result r = db->exec("INSERT INTO t(name) VALUES ('kept'); SELEKT 1", {});
  EXPECT_EQ(r.kind, sql_exec_result::failed);
  EXPECT_NE(r.error.find("syntax error"), std::string::npos) << r.error;
  auto ds = rows("SELECT name FROM t");
  EXPECT_EQ(std::get<std::string_view>(ds->value(0)), "kept");
}

TEST_F(Database, AFailingStepAnswersItsCode) {
  add_three();
  // A statement that prepares but fails in its step comes back as a result_code, not as failed
  // with a message. The code is the generic one, not SQLite's own code for a broken constraint.
  EXPECT_EQ(run("INSERT INTO t(id) VALUES (1)"), sql_error) << "a duplicate key: the generic error";
}

TEST_F(Database, ColumnsAreFoundByNameAndNamedByKind) {
  add_three();
  auto ds = rows("SELECT name AS label, score, score * 2 FROM t ORDER BY id");
  EXPECT_EQ(ds->columnIndex("label"), 0);
  EXPECT_EQ(ds->columnIndex("score"), 1);
  // Only the name given in the result counts: the column is called "label" there, so its name in
  // the table finds nothing.
  EXPECT_EQ(ds->columnIndex("name"), -1);
  using kind = SqliteDataset::name_kind;
  EXPECT_STREQ(ds->columnName(0, kind::logical), "label");
  EXPECT_STREQ(ds->columnName(0, kind::field), "name");
  EXPECT_STREQ(ds->columnName(0, kind::table), "t");
  EXPECT_STREQ(ds->columnName(0, kind::database), "main");
  // An expression such as score * 2 comes from no table, so it has no table name; index 3 below is
  // past the last column.
  EXPECT_EQ(ds->columnName(2, kind::table), nullptr);
  EXPECT_EQ(ds->columnName(3, kind::logical), nullptr);
  EXPECT_EQ(ds->columnCount(), 3);
  ASSERT_TRUE(ds->next());
  EXPECT_EQ(std::get<double>(ds->value(ds->columnIndex("score"))), 2.5);
}

// Columns by index at the ends of the range: the first and the last are
// read, one before the first and one past the last are absent.
TEST_F(Database, ColumnsByIndexEndAtTheFirstAndTheLast) {
  add_three();
  auto ds = rows("SELECT id, name, score FROM t ORDER BY id");
  ASSERT_TRUE(ds);
  struct index_case {
    int index;
    bool present;
    const char* name;
  };
  // The first element spells out its type so that the list's type can be deduced; the others may
  // then be bare braces.
  for (index_case c : {index_case{-1, false, nullptr}, {0, true, "id"}, {2, true, "score"}, {3, false, nullptr}}) {
    SCOPED_TRACE(c.index);
    EXPECT_EQ(!std::holds_alternative<sql_absent>(ds->value(c.index)), c.present);
    const char* name = ds->columnName(c.index, SqliteDataset::name_kind::logical);
    // A string cannot be made from a null pointer, so "none" stands for a missing name on both
    // sides.
    EXPECT_EQ(name ? std::string(name) : "none", c.name ? c.name : "none");
  }
  EXPECT_EQ(std::get<int32_t>(ds->value(0)), 1);
  EXPECT_EQ(std::get<double>(ds->value(2)), 1.5);
}

TEST_F(Database, CloseWithAnOpenDatasetAnswersBusyAndTheDatasetKeepsWorking) {
  add_three();
  auto ds = rows("SELECT name FROM t ORDER BY id");
  // The busy answer still marks the object as closed, so a second close has nothing left to do and
  // answers sql_ok. The dataset goes on from "a" to "b".
  EXPECT_EQ(db->close(), sql_busy);
  EXPECT_TRUE(db->isClosed());
  EXPECT_EQ(db->close(), sql_ok);
  EXPECT_TRUE(ds->next());
  EXPECT_EQ(std::get<std::string_view>(ds->value(0)), "b");
  // Closing the last statement lets the connection go; the sanitizer build
  // reports it if it does not.
  EXPECT_TRUE(ds->close());
  std::string error;
  auto again = SqliteDatabase::open(folder.file("test.db"), error);
  ASSERT_TRUE(again);
  EXPECT_EQ(again->close(), sql_ok);
}

TEST_F(Database, OpeningFailsWithTheLibraryText) {
  std::string error;
  EXPECT_FALSE(SqliteDatabase::open(folder.file("no/such/folder/x.db"), error));
  EXPECT_EQ(error, "unable to open database file");
}

TEST_F(Database, ADamagedFileIsAnErrorNotACrash) {
  db->close();
  db.reset();
  // The 15 letters and the zero byte form the signature of a SQLite file, so this one is wrong
  // only after it, while text.db lacks even that. The zero is appended separately because a
  // literal would end at it.
  folder.write("bad.db", "SQLite format 3" + std::string(1, '\0') + pattern_bytes(4096));
  folder.write("text.db", std::string(5000, 'x'));
  for (const char* name : {"bad.db", "text.db"}) {
    std::string error;
    auto d = SqliteDatabase::open(folder.file(name), error);
    if (!d) continue;  // refused at once is fine too
    // SQLite may open a file without reading it, so the damage can first show when a query needs
    // the schema.
    sql_exec_result r = d->exec("SELECT * FROM sqlite_master", {});
    EXPECT_EQ(r.kind, sql_exec_result::failed) << name;
    EXPECT_FALSE(r.error.empty());
  }
}

TEST(SqlCodes, NameTheLibraryValues) {
  // The entries are checked by position, so their order is fixed here as well as their values:
  // BUSY, DONE, ROW, SCHEMA, ERROR.
  EXPECT_EQ(sql_code_constants.size(), 5u);
  EXPECT_STREQ(sql_code_constants[0].name, "BUSY");
  EXPECT_EQ(sql_code_constants[0].value, 5);
  EXPECT_EQ(sql_code_constants[1].value, 101);
  EXPECT_EQ(sql_code_constants[2].value, 100);
  EXPECT_EQ(sql_code_constants[3].value, 17);
  EXPECT_EQ(sql_code_constants[4].value, 1);
}

}  // namespace
