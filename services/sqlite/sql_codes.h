#pragma once
// The SQLite result codes that scripts compare results with, by name.
#include <array>

struct sql_code_name {
  const char* name;
  int value;
};

constexpr int sql_ok = 0;
constexpr int sql_error = 1;
constexpr int sql_busy = 5;
constexpr int sql_schema = 17;
constexpr int sql_misuse = 21;
constexpr int sql_row = 100;
constexpr int sql_done = 101;

// The constants of the database class, in the order it lists them.
constexpr std::array<sql_code_name, 5> sql_code_constants{{
    {"BUSY", sql_busy},
    {"DONE", sql_done},
    {"ROW", sql_row},
    {"SCHEMA", sql_schema},
    {"ERROR", sql_error},
}};
