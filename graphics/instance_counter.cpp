#include "graphics/instance_counter.h"

#include <cstdio>
#include <string>

#include "graphics/graphics_names.h"

namespace {

counter_log_sink log_sink = nullptr;
bool log_verbose = false;

}  // namespace

constinit instance_counter path_instances{graphics_names::kPathInstances};
constinit instance_counter bitmap_instances{graphics_names::kBitmapInstances};

void set_counter_log(counter_log_sink sink, bool verbose) {
  log_sink = sink;
  log_verbose = verbose;
}

void instance_counter::change(int delta) {
  count_ = int32_t(uint32_t(count_) + uint32_t(delta));
  if (!log_sink || !log_verbose) return;
  // Two passes as the line is defined: the message into the line, then the
  // count into the result. Both formats are literals of this file's tables.
  char inner[96];
  std::snprintf(inner, sizeof inner, graphics_names::kCounterLine, message_);
  char line[128];
  std::snprintf(line, sizeof line, inner, int(count_));
  log_sink(line);
}
