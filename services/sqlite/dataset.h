#pragma once
// SqliteDataset: the rows of a statement that has produced its first row,
// shown one row at a time. Owns the statement; a closed dataset holds none.
#include <string>
#include <string_view>
#include <vector>

#include "services/sqlite/sql_value.h"

struct sqlite3_stmt;

class SqliteDataset {
 public:
  enum class name_kind { logical, field, table, database };

  explicit SqliteDataset(sqlite3_stmt* statement) : statement_(statement) {}
  SqliteDataset(const SqliteDataset&) = delete;
  SqliteDataset& operator=(const SqliteDataset&) = delete;
  ~SqliteDataset() { close(); }

  bool isClosed() const { return statement_ == nullptr; }
  // Moves to the next row; at the end or on an error the dataset closes
  // itself and answers false.
  bool next();
  // True when there was a statement to let go of.
  bool close();

  int columnCount() const;
  sql_column value(int index) const;
  // The first column whose logical name equals name, or -1.
  int columnIndex(std::string_view name) const;
  // Null when SQLite has no such name for the column.
  const char* columnName(int index, name_kind kind) const;

 private:
  sqlite3_stmt* statement_;
  // Logical names, read once: lookups by name happen for every row.
  mutable std::vector<std::string> names_;
  mutable bool names_read_ = false;
};
