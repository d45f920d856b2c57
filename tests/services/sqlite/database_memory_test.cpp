// Connections and datasets made while memory runs out, each counted
// allocation (operator new among them) failing in turn: the failure comes
// out as std::bad_alloc, and SQLite's own memory goes back to what it was,
// so no connection or statement is left without an owner.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "services/sqlite/database.h"
#include "tests/allocation_sweep.h"
#include "tests/scratch_folder.h"

namespace {

TEST(DatabaseMemory, AFailingOpenOrQueryKeepsNoConnectionOrStatement) {
  qvtest::scratch_folder folder;
  const std::string path = folder.file("memory.db");
  int rows_seen = 0;
  auto step = [&] {
    std::string error;
    std::unique_ptr<SqliteDatabase> db = SqliteDatabase::open(path, error);
    ASSERT_TRUE(db) << error;
    db->exec("CREATE TABLE IF NOT EXISTS t(a INTEGER, b TEXT)", {});
    // Several statements and a parameter, the last one giving rows.
    std::vector<sql_param> params{int32_t(7)};
    sql_exec_result r = db->exec("DELETE FROM t; INSERT INTO t VALUES (?, 'x'); SELECT a, b FROM t", params);
    ASSERT_EQ(r.kind, sql_exec_result::rows) << r.error;
    for (bool more = true; more; more = r.dataset->next()) ++rows_seen;
  };
  // A first whole run makes what SQLite keeps for the process.
  step();
  sqlite3_int64 kept = sqlite3_memory_used();
  int runs = qvtest::each_failing_allocation(step, [&](bool failed, bool threw, int n) {
    EXPECT_EQ(threw, failed) << "allocation " << n;
    EXPECT_EQ(sqlite3_memory_used(), kept) << "allocation " << n;
    kept = sqlite3_memory_used();  // each run judged on its own
  });
  EXPECT_GE(runs, 2);
  EXPECT_GE(rows_seen, 2);
}

}  // namespace
