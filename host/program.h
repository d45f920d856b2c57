#pragma once
// The program's entry: reads the options, settles the working folder, opens
// the console sink and either compiles one script file or loads and runs
// the application.
//
// Run mode exits 0 when the application ran. A working folder that cannot
// be entered, an application that cannot be loaded (manifest missing,
// unreadable or malformed, no start-up file, no VM) and a start-up script
// that does not compile or load are reported on standard error, as well as
// in the log, and end the program with their own exit code; so does an
// uncaught error that ends the start-up script's top-level code (errors in
// handlers are reported and the run goes on). Compile mode exits 1 after a
// successful compilation and 0 after a failed one.
#include "core/wstr.h"

inline constexpr int exit_ran = 0;
inline constexpr int exit_bad_folder = 3;
inline constexpr int exit_no_application = 4;
inline constexpr int exit_script_not_loaded = 5;
inline constexpr int exit_script_failed = 6;

// The log file's name in the working folder.
inline constexpr char16_t console_file_name[] = u"console.txt";

int runProgram(int argc, const char* const* argv);

// The name of the first "*.app" file of the folder (folders skipped, names
// in sorted order), else "default.app".
tool::wstring findApplicationFile(const tool::wstring& folder);
