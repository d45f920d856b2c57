// Native streams handed to the engine, and running them.
#include "engine/nolvek.h"

namespace nolvek {

namespace {

// Lets the engine drive C++ stream objects through one shared table of plain functions. Each
// stream passes that table to its nolvek_stream base, and the callbacks cast the record back to
// stream and forward to its methods.
stream* object_of(nolvek_stream* s) { return static_cast<stream*>(s); }

bool shared_input(nolvek_stream* s, int* ch) {
  int c = object_of(s)->read();
  // Stored even when the read fails, so a caller then finds the negative value here.
  if (ch) *ch = c;
  return c >= 0;
}
bool shared_output(nolvek_stream* s, int ch) { return object_of(s)->write(ch); }
const char16_t* shared_name(nolvek_stream* s) { return object_of(s)->name(); }
void shared_close(nolvek_stream* s) { object_of(s)->close(); }

constinit const nolvek_stream_callbacks shared_callbacks = {shared_input, shared_output,
                                                            shared_name, shared_close};

nolvek_stream* record_of(stream* s) { return s ? s->record() : nullptr; }

}  // namespace

stream::stream() : nolvek_stream{&shared_callbacks} {}

file_istream::file_istream(const tool::wstring& path) : path_(path) {
  tool::string file = path.utf8();
  file_ = std::fopen(file.c_str(), "rb");
}

file_istream::~file_istream() = default;

int file_istream::read() {
  // A failed open and a closed file both read as the end of input.
  if (!file_) return -1;
  int c = std::fgetc(file_);
  return c == EOF ? -1 : c;
}

void file_istream::close() {
  if (!file_) return;
  std::fclose(file_);
  // Clearing the handle makes a second close do nothing.
  file_ = nullptr;
}

nolvek_value run_stream(nolvek_vm* vm, nolvek_value ns, stream* in, bool template_mode) {
  nolvek_value result = 0;
  // A failed run yields undefined, the same as a script whose own result is undefined.
  if (!native_api()->eval_stream(vm, ns, record_of(in), template_mode, &result))
    return make_undefined();
  return result;
}

void attach_std_streams(nolvek_vm* vm, stream* in, stream* out, stream* err) {
  native_api()->set_std_streams(vm, record_of(in), record_of(out), record_of(err));
}

}  // namespace nolvek
