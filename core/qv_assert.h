// QV_ASSERT(condition): checks an invariant the fast paths rely on (frames,
// stack bounds, record kinds). It is on in Debug builds and in the sanitizer
// and collector-stress builds, where a broken invariant should stop the run at
// its cause; in release builds the condition is not evaluated, so it may be
// used on the hottest paths.
#pragma once

#if !defined(NDEBUG) || defined(QV_SANITIZE) || defined(QV_GC_STRESS)
#define QV_ASSERTS_ON 1
#else
#define QV_ASSERTS_ON 0
#endif

namespace tool {
// Writes the failed condition with its place to stderr and aborts.
[[noreturn]] void assertion_failed(const char* condition, const char* file, int line);
}  // namespace tool

#if QV_ASSERTS_ON
#define QV_ASSERT(condition) \
  ((condition) ? static_cast<void>(0) : ::tool::assertion_failed(#condition, __FILE__, __LINE__))
#else
// Still compiled (so names it uses stay used), never evaluated.
#define QV_ASSERT(condition) static_cast<void>(sizeof(!(condition)))
#endif
