#pragma once
// Values crossing between scripts and SQLite, without script types: the
// parameters a statement is bound with and the column values a row gives.
// Text is UTF-8.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct sql_null {};
// A parameter of a kind that cannot be bound; binding stops there.
struct sql_unbindable {};
struct sql_blob {
  std::vector<uint8_t> bytes;
};

// Booleans are bound as the integers 1 and 0.
using sql_param = std::variant<sql_null, int32_t, double, std::string, sql_blob, sql_unbindable>;

// A column index outside the row.
struct sql_absent {};
// SQLite reported a type code outside its five.
struct sql_unknown_type {};

// Text and blobs point into the statement and stay valid until it moves on.
// Integers are SQLite's 32-bit reading of the column.
using sql_column =
    std::variant<sql_absent, sql_null, int32_t, double, std::string_view, std::span<const uint8_t>, sql_unknown_type>;
