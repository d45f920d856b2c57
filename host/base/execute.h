#pragma once

#include "core/wstr.h"

// Runs the program with the parameters in the folder and waits until it
// ends; false when it did not start. No shell is involved: the parameters
// are split at blanks, and double quotes keep blanks inside one parameter.
bool executeAndWait(const tool::wstring& program, const tool::wstring& parameters,
                    const tool::wstring& folder);
