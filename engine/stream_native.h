// An engine stream over a stream record that native code hands in through
// the native API: characters go straight to the record's callbacks (no
// encoder). A null record or callback reads as the end, refuses writes and
// has an empty name.
#pragma once

#include "engine/nolvek_api.h"
#include "engine/stream.h"

namespace nlv {

class xstream final : public stream {
 public:
  // An owned adapter is deleted when closed.
  xstream(nolvek_stream* record, bool owned) : record_(record), owned_(owned) {}

  int get() override;
  bool put(int ch) override;
  bool is_output() override { return callbacks() && callbacks()->output; }
  bool is_input() override { return callbacks() && callbacks()->input; }
  const char16_t* name() override;
  // Calls the record's close callback when it has one.
  bool close() override;
  bool delete_on_close() override { return owned_; }

 private:
  const nolvek_stream_callbacks* callbacks() const { return record_ ? record_->callbacks : nullptr; }

  nolvek_stream* record_;
  bool owned_;
};

}  // namespace nlv
