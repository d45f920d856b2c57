#pragma once

namespace tool {

// Suspends the calling thread; 0 gives the rest of its time slice away.
void sleep(int milliseconds);

}  // namespace tool
