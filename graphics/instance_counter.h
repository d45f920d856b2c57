#pragma once
// A process-wide count of the live objects of one graphics class. Each
// change writes a log line, "Log-M:\t<Class>.instances\t<count>\n", through
// the sink installed with set_counter_log while that sink is verbose. The
// count wraps like a 32-bit integer instead of overflowing; it may fall
// below zero where objects are counted down but were never counted up.
#include <cstdint>
#include <string_view>

using counter_log_sink = void (*)(std::string_view line);

// Sink null or verbose false: counters change silently.
void set_counter_log(counter_log_sink sink, bool verbose);

class instance_counter {
 public:
  // message: the counter's line ("Path.instances\t%d"), a literal.
  explicit constexpr instance_counter(const char* message) : message_(message) {}

  void up() { change(1); }
  void down() { change(-1); }
  int32_t count() const { return count_; }

 private:
  void change(int delta);
  const char* message_;
  int32_t count_ = 0;
};

extern constinit instance_counter path_instances;
extern constinit instance_counter bitmap_instances;
