#pragma once
// The script class Timer, registered in the global namespace by the UI
// module group.
class UiModule;

void registerTimerClass(UiModule& group);
