// The host object and the application as the lower libraries see them: the
// single host exists only once the program's entry point has made it, so
// until then Host::instance answers null and callers skip what needs it.
#pragma once

#include <string>
#include <vector>

#include "core/wstr.h"

class Application {
 public:
  virtual ~Application() = default;
  // The manifest's "uses" value: the libraries the application declares.
  virtual tool::wstring uses() const = 0;
};

class Host {
 public:
  // The single host, or null before it is made.
  static Host* instance() { return current_; }
  // The loaded application, or null.
  virtual Application* application() = 0;
  // Writes the 8-bit text, widened, to the console stream.
  virtual int logMessage(const char* text) = 0;
  // The font files the host's settings name for text, or null when the host
  // has no such settings and text takes the default font. Asked here rather
  // than of the shell's own class so that drawing text needs no shell.
  virtual const std::vector<std::string>* fontList() const { return nullptr; }

 protected:
  Host() { current_ = this; }
  virtual ~Host() {
    if (current_ == this) current_ = nullptr;
  }

 private:
  static inline Host* current_ = nullptr;
};
