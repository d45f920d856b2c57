#pragma once
// The warning that natives writing files log when a script writes outside
// its data folder. The script's path reaches the log only with its control
// characters escaped, so a path cannot forge or split log lines.
#include "core/str.h"
#include "core/wstr.h"

namespace nlv {

// The UTF-8 of the text with every byte below 0x20 and 0x7F written as
// "\xNN" (upper-case hexadecimal digits).
tool::string log_safe_text(const tool::wstring& text);

// Logs "Destination should starts with 'data://'. Destination: '<path>'" as
// a warning line through the host, unless warnings are off, there is no
// host, or the path starts with "data://".
void warn_unless_data_path(const tool::wstring& path);

}  // namespace nlv
