/*
 * Walks the rows of a SQLite statement that already stands on its first row, so a caller reads
 * values before calling next. A null statement marks the closed state, in which each query gives
 * its empty answer. Text and blob values are views into SQLite's memory and must be copied before
 * the next step or close.
 */
#include "services/sqlite/dataset.h"

#include <sqlite3.h>

#include "services/sqlite/sql_codes.h"

bool SqliteDataset::next() {
  if (!statement_) return false;
  if (sqlite3_step(statement_) == sql_row) return true;
  close();
  return false;
}

bool SqliteDataset::close() {
  if (!statement_) return false;
  sqlite3_finalize(statement_);
  statement_ = nullptr;
  names_.clear();
  names_read_ = false;
  return true;
}

int SqliteDataset::columnCount() const { return statement_ ? sqlite3_column_count(statement_) : 0; }

sql_column SqliteDataset::value(int index) const {
  if (!statement_ || index < 0 || index >= sqlite3_column_count(statement_)) return sql_absent{};
  switch (sqlite3_column_type(statement_, index)) {
    case SQLITE_INTEGER:
      // Keeps the low 32 bits of a 64-bit integer: 4294967297 reads as 1.
      return int32_t(sqlite3_column_int(statement_, index));
    case SQLITE_FLOAT:
      return sqlite3_column_double(statement_, index);
    case SQLITE_TEXT: {
      // The text is fetched before its byte count, because fetching may convert the value and
      // change its length.
      auto text = reinterpret_cast<const char*>(sqlite3_column_text(statement_, index));
      return std::string_view(text ? text : "", size_t(sqlite3_column_bytes(statement_, index)));
    }
    case SQLITE_BLOB: {
      auto bytes = static_cast<const uint8_t*>(sqlite3_column_blob(statement_, index));
      size_t n = size_t(sqlite3_column_bytes(statement_, index));
      // SQLite gives a null pointer for a zero-length blob, which becomes an empty span.
      return std::span<const uint8_t>(bytes, bytes ? n : 0);
    }
    case SQLITE_NULL:
      return sql_null{};
    default:
      return sql_unknown_type{};
  }
}

int SqliteDataset::columnIndex(std::string_view name) const {
  if (!statement_) return -1;
  if (!names_read_) {
    int n = sqlite3_column_count(statement_);
    names_.reserve(size_t(n));
    for (int i = 0; i < n; ++i) {
      const char* s = sqlite3_column_name(statement_, i);
      // A column without a name still gets an entry, so positions in names_ stay equal to column
      // numbers.
      names_.emplace_back(s ? s : "");
    }
    names_read_ = true;
  }
  for (size_t i = 0; i < names_.size(); ++i)
    if (names_[i] == name) return int(i);
  return -1;
}

const char* SqliteDataset::columnName(int index, name_kind kind) const {
  if (!statement_ || index < 0 || index >= sqlite3_column_count(statement_)) return nullptr;
  switch (kind) {
    case name_kind::logical:
      return sqlite3_column_name(statement_, index);
    case name_kind::field:
      return sqlite3_column_origin_name(statement_, index);
    case name_kind::table:
      return sqlite3_column_table_name(statement_, index);
    case name_kind::database:
      return sqlite3_column_database_name(statement_, index);
  }
  return nullptr;
}
