#include "engine/stream_file.h"

#include "core/utf8.h"
#include "engine/vm.h"

namespace nlv {

file_stream::file_stream(FILE* file, const char16_t* name, bool writable)
    : file_(file), name_(name), writable_(writable) {}

file_stream::~file_stream() { close(); }

int file_stream::read_byte() { return file_ ? getc(file_) : -1; }

bool file_stream::write_byte(tool::byte b) { return file_ && putc(b, file_) != EOF; }

void file_stream::on_rewind() {
  if (file_) fseek(file_, 0, SEEK_SET);
}

// Written bytes wait in the library's buffer, so a full disk shows only
// here: the answer is false then.
bool file_stream::close() {
  if (!file_) return true;
  bool flushed = fclose(file_) == 0;
  file_ = nullptr;
  return flushed;
}

namespace {

bool has_letter(const char16_t* mode, char16_t letter) {
  for (; mode && *mode; ++mode)
    if (*mode == letter) return true;
  return false;
}

}  // namespace

stream* open_file_stream(VM& vm, const char16_t* path, const char16_t* mode) {
  if (!(vm.flags & vm_allow_files) || !path) return nullptr;
  bool append = has_letter(mode, u'a');
  bool write = has_letter(mode, u'w');
  const char* fmode = append ? "ab" : write ? "wb" : "rb";
  FILE* f = fopen(tool::utf8_from_wide(path).c_str(), fmode);
  if (!f) return nullptr;
  file_stream* s;
  try {
    s = new file_stream(f, path, append || write);
  } catch (...) {
    // Running out of memory here must not leave the file open.
    fclose(f);
    throw;
  }
  if (has_letter(mode, u'u')) s->set_encoder(unicode_encoder_instance());
  if (has_letter(mode, u'8')) s->set_encoder(utf8_encoder_instance());
  return s;
}

}  // namespace nlv
