#pragma once
// An output stream that collects what is put into UTF-16 text in native
// memory: the String methods that format build their result in one, since
// it touches neither the script heap nor an encoder. Short texts stay in
// the stream itself; longer ones move to the free store. A String put as a
// value goes in unit for unit, so unpaired surrogates and a leading U+FEFF
// come out as they went in.
#include <string>

#include "engine/stream.h"
#include "engine/string_obj.h"

namespace nlv {

class wide_text_stream final : public stream {
 public:
  // Characters beyond U+10FFFF have no UTF-16 form and are refused.
  bool put(int ch) override {
    if (ch < 0 || ch > 0x10FFFF) return false;
    if (ch <= 0xFFFF) {
      add(char16_t(ch));
    } else {
      ch -= 0x10000;
      add(char16_t(0xD800 + (ch >> 10)));
      add(char16_t(0xDC00 + (ch & 0x3FF)));
    }
    return true;
  }
  bool put_value(VM& vm, value v) override {
    if (!is_string(v)) return stream::put_value(vm, v);
    append(string_chars(v), string_length(v));
    return true;
  }
  bool is_output() override { return true; }

  // Room for `count` units in all, so a text whose length is known grows once.
  void reserve(int count) {
    if (count <= short_capacity) return;
    spill();
    long_.reserve(size_t(count));
  }
  void append(const char16_t* units, int count) {
    if (count <= 0) return;
    if (!spilled_ && count_ + count <= short_capacity) {
      // Most pieces are a few units: a plain loop beats a library call.
      char16_t* to = short_ + count_;
      for (int i = 0; i < count; ++i) to[i] = units[i];
      count_ += count;
      return;
    }
    spill();
    long_.append(units, size_t(count));
  }

  // Room for `count` more units at the end, which the caller fills at once.
  char16_t* extend(int count) {
    if (!spilled_ && count_ + count <= short_capacity) {
      char16_t* at = short_ + count_;
      count_ += count;
      return at;
    }
    spill();
    size_t at = long_.size();
    long_.resize(at + size_t(count));
    return long_.data() + at;
  }

  const char16_t* data() const { return spilled_ ? long_.data() : short_; }
  int size() const { return spilled_ ? int(long_.size()) : count_; }
  std::u16string text() const { return std::u16string(data(), size_t(size())); }

 private:
  static constexpr int short_capacity = 120;

  void add(char16_t u) {
    if (!spilled_ && count_ < short_capacity) {
      short_[count_++] = u;
      return;
    }
    spill();
    long_.push_back(u);
  }
  void spill() {
    if (spilled_) return;
    long_.assign(short_, size_t(count_));
    spilled_ = true;
  }

  char16_t short_[short_capacity];
  int count_ = 0;
  bool spilled_ = false;
  std::u16string long_;
};

}  // namespace nlv
