/*
 * Runs a program and waits for it, after converting its texts to UTF-8 and splitting the
 * parameters at blanks outside double quotes.
 */
#include "host/base/execute.h"

#include <string>
#include <vector>

#include "core/codepage.h"
#include "platform/process.h"

namespace {

std::vector<std::string> split_parameters(const std::string& text) {
  std::vector<std::string> out;
  std::string current;
  // started marks an argument even when it has no characters: a "b c" "" gives three, the last one
  // empty.
  bool quoted = false, started = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      started = true;
    } else if ((c == ' ' || c == '\t') && !quoted) {
      if (started) out.push_back(current);
      current.clear();
      started = false;
    } else {
      current += c;
      started = true;
    }
  }
  if (started) out.push_back(current);
  return out;
}

}  // namespace

bool executeAndWait(const tool::wstring& program, const tool::wstring& parameters,
                    const tool::wstring& folder) {
  if (program.is_empty()) return false;
  return runAndWait(tool::utf8_of(program), split_parameters(tool::utf8_of(parameters)), tool::utf8_of(folder));
}
