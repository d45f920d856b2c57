#pragma once
// The program's options. A word that is exactly "/x" or "-x", with x one of
// the option letters, starts an option; its value is the words that follow
// it up to the next option word, joined with one blank. So Linux paths,
// which contain "/", pass whole, and a value may contain blanks. Letters
// match case-sensitively; a later option of the same letter replaces the
// earlier one.
#include <string>
#include <vector>

struct CommandLine {
  std::string window;    // w: "nowindow" runs without a main window
  std::string folder;    // d: the working folder
  std::string output;    // o: "console" or "console-win" writes the log to stdout
  std::string compile;   // c: compile this script file and exit
  std::string trace;     // t: "debug" or "nowarn"
  std::string manifest;  // f: the manifest, relative to the working folder
  // Words that are neither an option nor part of one's value (those before
  // the first option, and option-like words with an unknown letter).
  std::vector<std::string> unknown;
};

// The option letters, in the order the help text lists them.
inline constexpr char option_letters[] = "wdocft";

// argv[0] is the program and is skipped.
CommandLine parseCommandLine(int argc, const char* const* argv);

// Each option value with blanks trimmed at both ends, as the entry uses it.
std::string trimmedOption(const std::string& value);
