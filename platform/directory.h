#pragma once
// The process's working folder.
#include <string>

// The current folder (UTF-8, absolute); empty when the system cannot tell.
std::string currentDirectory();
// Enters the folder; false with the system's reason when it cannot.
bool changeDirectory(const std::string& folder, std::string& reason);
