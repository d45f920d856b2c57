/*
 * Reports the running system's code, fixed here as Linux and kept in an atomic by os_id, and maps
 * codes to names.
 */
#include "core/os_name.h"

#include <atomic>

namespace tool {

int detect_os() { return os_code_linux; }

int os_id() {
  // 0 marks a code not yet found. Relaxed order is enough, since racing threads store the same
  // number.
  static std::atomic<int> code{0};
  int c = code.load(std::memory_order_relaxed);
  if (c == 0) {
    c = detect_os();
    code.store(c, std::memory_order_relaxed);
  }
  return c;
}

const char* os_name(int code) {
  if ((code >= 16 && code <= 21) || (code >= 33 && code <= 36) || (code >= 48 && code <= 50) || code == 80)
    return "Windows";
  if (code >= 256 && code <= 258) return "Symbian";
  switch (code) {
    case 512: return "bada";
    case 768: return "Android";
    case 1024: return "iOS";
    case 2048: return "Mac";
    case 2304: return "Linux";
    default: return "Unknown";
  }
}

const char* os_name() { return os_name(os_id()); }

}  // namespace tool
