// Sources read as UTF-8 bytes, as files are: an ill-formed sequence is one
// '?' and never takes the text after it.
#include "tests/compiler/compile_fixture.h"

using namespace qvtest;

namespace {

// Compiles and runs sources given as raw bytes, decoded by the engine's UTF-8 encoder on their way
// to the compiler. byte_source supplies the bytes and can be rewound, the test sends the script's
// output to a string, and the result is compared after conversion back to UTF-8.
class byte_source final : public nlv::stream {
 public:
  explicit byte_source(std::string bytes) : bytes_(std::move(bytes)) {}
  int read_byte() override { return pos_ < bytes_.size() ? uint8_t(bytes_[pos_++]) : -1; }
  bool is_input() override { return true; }
  const char16_t* name() override { return u"test.qv"; }

 private:
  void on_rewind() override { pos_ = 0; }
  std::string bytes_;
  size_t pos_ = 0;
};

struct bytes_case {
  const char* name;
  std::string source;
  std::string output;
};

class SourceBytes : public CompileFixture, public ::testing::WithParamInterface<bytes_case> {};

TEST_P(SourceBytes, RunAsWritten) {
  byte_source source(GetParam().source);
  source.set_encoder(nlv::utf8_encoder_instance());
  nlv::string_stream out;
  nlv::stream* saved = vm->output;
  vm->output = &out;
  std::string error;
  try {
    comp().attach_input(&source);
    nlv::value f = nlv::compile_module(vm->global_scope(), false, 0);
    // Pinned before the call, because running the module may collect and move it.
    result.pin(vm, f);
    vm->call_with_argv(nlv::null_value, f, 0, nullptr);
  } catch (const nlv::error_event&) {
    error = "error: " + thrown_text();
  }
  // Reached after an error too, since the catch above ends the try; out is a local the VM must not
  // keep.
  vm->output = saved;
  tool::wstring w = out.text();
  // An error's text is appended to the output, so an unexpected failure shows up in the
  // comparison.
  EXPECT_EQ(std::string(tool::utf8_string(w.c_str(), w.length()).c_str()) + error, GetParam().output);
}

// If the stray \xE2 took the newline with it, the comment would run on over "x = 2;" and 1 would
// be written. \xC3 before a quote becomes '?', and the quote still closes the string.
INSTANTIATE_TEST_SUITE_P(
    Sources, SourceBytes,
    ::testing::Values(
        bytes_case{"lead_byte_ending_a_comment", "var x = 1; // note \xE2\nx = 2;\n= x;", "2"},
        bytes_case{"two_byte_lead_before_a_quote", "= \"a\xC3\"; = \"b\";", "a?b"},
        bytes_case{"overlong_nul_in_a_string", std::string("= \"a\xC0\x80z\"; = \"!\";"), "a?z!"},
        bytes_case{"lone_surrogate_in_a_string", "= \"\xED\xA0\x80\";", "?"},
        // The output is shown unit by unit: the emoji as its two surrogates.
        bytes_case{"well_formed_text", "= \"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80\";",
                   "caf\xC3\xA9 \xE2\x82\xAC \xED\xA0\xBD\xED\xB8\x80"}),
    [](const ::testing::TestParamInfo<bytes_case>& info) { return std::string(info.param.name); });

}  // namespace
