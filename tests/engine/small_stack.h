#pragma once
// Runs a function on a thread with a small native stack of its own, the
// way a host with little stack runs the engine, and tells how much of that
// stack the function used. Sanitizer builds grow every frame several times
// over (the interpreter's frame most of all), so their stacks are scaled by a
// factor that covers it.
#include <pthread.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>

namespace qvtest {

#if defined(__SANITIZE_ADDRESS__)
constexpr size_t stack_scale = 32;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr size_t stack_scale = 32;
#else
constexpr size_t stack_scale = 1;
#endif
#else
constexpr size_t stack_scale = 1;
#endif

// Runs f on a new thread whose stack is `bytes` (times stack_scale) long;
// answers the number of stack bytes f touched.
inline size_t run_on_stack(size_t bytes, const std::function<void()>& f) {
  bytes *= stack_scale;
  std::unique_ptr<uint8_t[]> stack(new uint8_t[bytes + 4096]);
  auto* base = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(stack.get()) + 4095) & ~uintptr_t(4095));
  std::memset(base, 0xA5, bytes);
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstack(&attr, base, bytes);
  pthread_t thread;
  auto body = [](void* p) -> void* {
    (*static_cast<const std::function<void()>*>(p))();
    return nullptr;
  };
  if (pthread_create(&thread, &attr, body, const_cast<std::function<void()>*>(&f)) != 0) {
    pthread_attr_destroy(&attr);
    return 0;
  }
  pthread_join(thread, nullptr);
  pthread_attr_destroy(&attr);
  size_t untouched = 0;
  while (untouched < bytes && base[untouched] == 0xA5) ++untouched;
  return bytes - untouched;
}

}  // namespace qvtest
