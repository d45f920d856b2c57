/*
 * Pauses the calling thread through the standard library; a negative duration is handled like
 * zero.
 */
#include <chrono>
#include <thread>

#include "core/sleep.h"

namespace tool {

void sleep(int milliseconds) {
  if (milliseconds > 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  else
    std::this_thread::yield();
}

}  // namespace tool
