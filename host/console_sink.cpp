/*
 * Implements two output streams, one over a file it owns and one over standard output, and a
 * helper that writes text to a given stream. Both install the UTF-8 encoder and leave the encoding
 * of a character to the base stream's put.
 */
#include "host/console_sink.h"

#include "core/file_ops.h"
#include "engine/encoder.h"

namespace nolvek {

file_ostream::file_ostream(const tool::wstring& path) : name_(path) {
  set_encoder(nlv::utf8_encoder_instance());
  file_ = std::fopen(tool::os_path(path.c_str()).c_str(), "wb");
}

file_ostream::~file_ostream() { close(); }

bool file_ostream::write_byte(tool::byte b) { return file_ && std::fputc(b, file_) != EOF; }

bool file_ostream::put(int ch) {
  bool ok = nlv::stream::put(ch);
  // Guarded by ok, since fflush on a null file would flush all open output streams.
  if (ok && ch == '\n') std::fflush(file_);
  return ok;
}

void file_ostream::flush() {
  if (file_) std::fflush(file_);
}

bool file_ostream::close() {
  if (!file_) return false;
  std::fclose(file_);
  // Makes the destructor's close harmless after an explicit one.
  file_ = nullptr;
  return true;
}

console::console() { set_encoder(nlv::utf8_encoder_instance()); }

bool console::write_byte(tool::byte b) { return std::fputc(b, stdout) != EOF; }

bool console::put(int ch) {
  bool ok = nlv::stream::put(ch);
  if (ok && ch == '\n') std::fflush(stdout);
  return ok;
}

void console::flush() { std::fflush(stdout); }

bool console::close() {
  // Standard output belongs to the process, so it is flushed but stays open.
  std::fflush(stdout);
  return true;
}

}  // namespace nolvek

bool writeToStream(nlv::stream* sink, const tool::wstring& text) {
  if (!sink) return true;
  return sink->put_chars(text.begin(), text.end());
}
