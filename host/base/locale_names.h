#pragma once

#include "core/str.h"

// The two-letter language (ISO 639) and country (ISO 3166) of the user's
// locale (`user`) or of the system's; "en" and "US" for the C locale.
bool localeNames(tool::string& language, tool::string& country, bool user);
