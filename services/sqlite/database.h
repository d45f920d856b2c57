#pragma once
// SqliteDatabase: one connection to a database file that runs SQL texts.
// A text runs statement by statement; parameters bind to its first
// statement only; only the last statement's rows can come back, as a
// dataset on its first row. Paths and text are UTF-8.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "services/sqlite/dataset.h"
#include "services/sqlite/sql_value.h"

struct sqlite3;

struct sql_exec_result {
  enum kind_t { rows, result_code, failed };
  kind_t kind = result_code;
  // kind result_code: the result code (ERROR when binding stopped).
  int code = 0;
  // kind result_code after binding stopped: the number the unbindable parameter
  // would have taken; 0 otherwise.
  int bad_parameter = 0;
  // kind rows.
  std::unique_ptr<SqliteDataset> dataset;
  // kind failed: why a statement did not prepare.
  std::string error;
};

class SqliteDatabase {
 public:
  // Opens the file for reading and writing, creating it when missing. Null
  // on failure, with SQLite's text for the result code in error.
  static std::unique_ptr<SqliteDatabase> open(const std::string& path, std::string& error);

  SqliteDatabase(const SqliteDatabase&) = delete;
  SqliteDatabase& operator=(const SqliteDatabase&) = delete;
  ~SqliteDatabase() { close(); }

  bool isClosed() const { return connection_ == nullptr; }
  // Lets go of the connection and answers SQLite's result of closing it: 0,
  // or BUSY while datasets of it are open; the connection then closes
  // itself once the last of them closes. 0 when already closed.
  int close();
  // On a closed database: kind result_code, code 0 (callers check isClosed first).
  sql_exec_result exec(std::string_view sql, std::span<const sql_param> params);
  // The row id of the latest successful insert: its low 32 bits, signed.
  int32_t lastInsertedId() const;

 private:
  explicit SqliteDatabase(sqlite3* connection) : connection_(connection) {}
  sqlite3* connection_;
};
