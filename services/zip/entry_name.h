#pragma once
// Archive entry names as paths below an extraction folder. A name comes from
// the archive, that is from outside, so only names that stay below the
// folder are accepted: "/" and "\" both separate, and absolute names, drive
// prefixes, ".." parts, zero bytes and over-long names are refused.
#include <string_view>
#include <vector>

// Names this long or longer never fitted the reader's name buffer; cutting
// them could change where they point, so they are refused whole.
constexpr size_t max_entry_name_bytes = 260;

enum class entry_name_status { ok, unsafe, folder };

// Splits an acceptable name into its parts ("." and empty parts dropped).
// folder: the name ends with a separator (a folder entry, not a file).
entry_name_status split_entry_name(std::string_view name, std::vector<std::string_view>& parts);
