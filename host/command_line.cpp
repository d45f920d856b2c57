#include "host/command_line.h"

#include <cstring>

namespace {

// The letter of an option word, or 0.
char option_letter(const char* word) {
  if ((word[0] != '/' && word[0] != '-') || word[1] == '\0' || word[2] != '\0') return 0;
  return std::strchr(option_letters, word[1]) ? word[1] : 0;
}

// A word that looks like an option but names no known letter.
bool looks_like_option(const char* word) {
  return (word[0] == '/' || word[0] == '-') && word[1] != '\0' && word[2] == '\0';
}

std::string* field_of(CommandLine& cl, char letter) {
  switch (letter) {
    case 'w': return &cl.window;
    case 'd': return &cl.folder;
    case 'o': return &cl.output;
    case 'c': return &cl.compile;
    case 't': return &cl.trace;
    case 'f': return &cl.manifest;
    default: return nullptr;
  }
}

}  // namespace

CommandLine parseCommandLine(int argc, const char* const* argv) {
  CommandLine cl;
  std::string* current = nullptr;
  bool first_word = false;
  for (int i = 1; i < argc; ++i) {
    const char* word = argv[i];
    if (char letter = option_letter(word)) {
      current = field_of(cl, letter);
      current->clear();
      first_word = true;
      continue;
    }
    // A lone "-x" or "/x" of an unknown letter is reported, not taken as a
    // value, unless it follows an option that has no value yet (so "/d /x"
    // names the folder "/x").
    if (!current || (!first_word && looks_like_option(word))) {
      cl.unknown.push_back(word);
      if (looks_like_option(word)) current = nullptr;
      continue;
    }
    if (!first_word) *current += ' ';
    *current += word;
    first_word = false;
  }
  return cl;
}

std::string trimmedOption(const std::string& value) {
  const char* blanks = " \t\r\n\v\f";
  size_t start = value.find_first_not_of(blanks);
  if (start == std::string::npos) return std::string();
  size_t end = value.find_last_not_of(blanks);
  return value.substr(start, end - start + 1);
}
