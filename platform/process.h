#pragma once
// The program's own file and the programs it starts.
#include <string>
#include <vector>

// The absolute path of the running executable (UTF-8); empty when the
// system cannot tell.
std::string executablePath();

// Starts the program with the arguments (no shell takes part) in the folder
// (empty: the current one) and waits for it to end. False when it could
// not be started.
bool runAndWait(const std::string& program, const std::vector<std::string>& arguments,
                const std::string& folder);
