#pragma once
// The operating system's code in the platform's shared numbering, and its
// name.

namespace tool {

inline constexpr int os_code_linux = 2304;

// The code of the system the program runs on; 0 when unknown.
int detect_os();
// detect_os, found once and kept (a 0 is tried again next time).
int os_id();
// The name of a code ("Unknown" for codes outside the numbering).
const char* os_name(int code);
const char* os_name();

}  // namespace tool
