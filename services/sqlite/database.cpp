#include "services/sqlite/database.h"

#include <sqlite3.h>

#include <climits>

#include "services/sqlite/sql_codes.h"

namespace {

// A statement finalized on every way out of exec, a thrown out-of-memory
// error included, unless handed on to a dataset.
struct statement_finalizer {
  void operator()(sqlite3_stmt* st) const { sqlite3_finalize(st); }
};
using statement_ptr = std::unique_ptr<sqlite3_stmt, statement_finalizer>;

constexpr char undefined_error[] = "Undefined SQLite error";

// Binds the parameters in order from number 1. Answers 0, or the number at
// which an unbindable value stopped it.
int bind_parameters(sqlite3_stmt* st, std::span<const sql_param> params) {
  int number = 1;
  for (const sql_param& p : params) {
    if (std::holds_alternative<sql_unbindable>(p)) return number;
    // An empty statement (a lone ";" or a comment) has nothing to bind to.
    if (st) {
      if (auto i = std::get_if<int32_t>(&p)) {
        sqlite3_bind_int(st, number, *i);
      } else if (auto d = std::get_if<double>(&p)) {
        sqlite3_bind_double(st, number, *d);
      } else if (auto s = std::get_if<std::string>(&p)) {
        sqlite3_bind_text64(st, number, s->data(), s->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
      } else if (auto b = std::get_if<sql_blob>(&p)) {
        // The library binds null for a blob without a pointer, which an
        // empty vector may give: an empty blob is bound as a zero-length one.
        if (b->bytes.empty()) sqlite3_bind_zeroblob(st, number, 0);
        else sqlite3_bind_blob64(st, number, b->bytes.data(), b->bytes.size(), SQLITE_TRANSIENT);
      } else {
        sqlite3_bind_null(st, number);
      }
    }
    ++number;
  }
  return 0;
}

// Control characters and spaces (bytes 1 to 32) lie between statements.
bool is_gap(char c) { return c >= 1 && c <= ' '; }

}  // namespace

std::unique_ptr<SqliteDatabase> SqliteDatabase::open(const std::string& path, std::string& error) {
  // The owner first: no connection is left without one when memory runs
  // out. SQLite makes a connection even when opening fails; the owner lets
  // that one go too.
  std::unique_ptr<SqliteDatabase> db(new SqliteDatabase(nullptr));
  int rc = sqlite3_open_v2(path.c_str(), &db->connection_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    error = sqlite3_errstr(rc & 0xFF);
    return nullptr;
  }
  return db;
}

int SqliteDatabase::close() {
  if (!connection_) return sql_ok;
  int rc = sqlite3_close(connection_);
  // Statements still open keep the connection busy; close_v2 lets it go
  // once they are finalized instead of leaking it for the process's life.
  if (rc != SQLITE_OK) sqlite3_close_v2(connection_);
  connection_ = nullptr;
  return rc;
}

int32_t SqliteDatabase::lastInsertedId() const {
  if (!connection_) return 0;
  return int32_t(uint32_t(uint64_t(sqlite3_last_insert_rowid(connection_))));
}

sql_exec_result SqliteDatabase::exec(std::string_view sql, std::span<const sql_param> params) {
  sql_exec_result result;
  if (!connection_) return result;
  // SQLite reads up to a zero byte, so the text ends at the first one; the
  // copy gives it its terminator.
  std::string text(sql.substr(0, sql.find('\0')));
  if (text.size() >= size_t(INT_MAX)) {
    result.kind = sql_exec_result::failed;
    result.error = sqlite3_errstr(SQLITE_TOOBIG);
    return result;
  }
  const char* pos = text.c_str();
  const char* end = pos + text.size();
  statement_ptr st;
  int last = sql_ok;
  bool first = true;
  for (;;) {
    while (pos < end && is_gap(*pos)) ++pos;
    if (pos >= end) break;
    st.reset();
    sqlite3_stmt* made = nullptr;
    const char* tail = nullptr;
    // The legacy call on purpose: a failing step answers the generic ERROR,
    // and a changed schema answers SCHEMA, as scripts expect.
    int rc = sqlite3_prepare(connection_, pos, int(end - pos) + 1, &made, &tail);
    st.reset(made);
    if (rc != SQLITE_OK) {
      const char* message = sqlite3_errmsg(connection_);
      result.kind = sql_exec_result::failed;
      result.error = message ? message : undefined_error;
      return result;
    }
    if (first) {
      first = false;
      if (int bad = bind_parameters(st.get(), params)) {
        result.code = sql_error;
        result.bad_parameter = bad;
        return result;
      }
    }
    // Stepping the absent statement of an empty one answers MISUSE.
    last = st ? sqlite3_step(st.get()) : sql_misuse;
    if (last != sql_ok && last != sql_row && last != sql_done && last != sql_misuse) {
      result.code = last;
      return result;
    }
    pos = (tail && tail > pos) ? tail : end;
    // A single byte after the statement (a closing line break) is not read.
    if (end - pos < 2) break;
  }
  if (last == sql_row) {
    result.kind = sql_exec_result::rows;
    result.dataset = std::make_unique<SqliteDataset>(st.get());
    st.release();
    return result;
  }
  result.code = last;
  return result;
}
