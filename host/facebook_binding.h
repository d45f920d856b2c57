#pragma once
#include <cstddef>
// The script class Facebook, registered in the global namespace by the net
// module group.
class ModuleGroup;

// Registers Facebook into the group's slot.
void registerFacebookClass(ModuleGroup& group, size_t slot);
