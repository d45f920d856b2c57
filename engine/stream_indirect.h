#pragma once
// A stream that stands for whatever stream a cell holds now: the script
// objects stdin, console and stderr reach the VM's standard streams through
// one, so a stream the host installs later is the one they use.
#include "engine/stream.h"

namespace nlv {

class indirect_stream : public stream {
 public:
  explicit indirect_stream(stream** cell) : cell_(cell) {}

  int get() override { return target() ? target()->get() : -1; }
  bool put(int ch) override { return target() && target()->put(ch); }
  bool is_output() override { return target() && target()->is_output(); }
  bool is_input() override { return target() && target()->is_input(); }
  void set_name(const char16_t* n) override {
    if (target()) target()->set_name(n);
  }
  const char16_t* name() override { return target() ? target()->name() : nullptr; }
  // The target stays open: it belongs to the VM.
  bool close() override { return true; }
  bool delete_on_close() override { return true; }

 private:
  stream* target() const { return cell_ ? *cell_ : nullptr; }
  stream** cell_;
};

}  // namespace nlv
