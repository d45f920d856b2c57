#pragma once
// The script class WebClient, registered in the global namespace by the net
// module group.
#include <cstddef>

class ModuleGroup;

// Registers WebClient into the group's slot.
void registerWebClientClass(ModuleGroup& group, size_t slot);
