#pragma once
#include <cstddef>
// The script class Timer, registered in the global namespace by the UI
// module group.
class ModuleGroup;

// Registers Timer into the group's slot.
void registerTimerClass(ModuleGroup& group, size_t slot);
