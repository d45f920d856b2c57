#pragma once
// A VM with a compiler, sources fed from memory, and the compiled code as a
// listing or the syntax error it raised.
#include <gtest/gtest.h>

#include <string>

#include "compiler/compile.h"
#include "compiler/compiler.h"
#include "compiler/disasm.h"
#include "core/utf8.h"
#include "engine/error.h"
#include "engine/function.h"
#include "engine/objects.h"
#include "engine/stream.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/struct.h"
#include "engine/vm.h"
#include "tests/case_name.h"

namespace qvtest {

// Reads the UTF-16 units of a text.
class text_input : public nlv::stream {
 public:
  text_input(std::u16string text, std::u16string name) : text_(std::move(text)), name_(std::move(name)) {}
  int get() override { return pos_ < text_.size() ? text_[pos_++] : -1; }
  const char16_t* name() override { return name_.c_str(); }

 private:
  std::u16string text_;
  std::u16string name_;
  size_t pos_ = 0;
};

inline std::u16string widen(const std::string& s) {
  tool::wstring w = tool::utf8_to_wstring(s.data(), int(s.size()));
  return std::u16string(w.c_str(), size_t(w.length()));
}

class CompileFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    vm = new nlv::VM(nlv::vm_allow_all, 1 << 20, 1 << 20, 4096);
    vm->add_ref();
    if (!vm->compiler_ptr) {
      own_compiler = nlv::create_compiler(vm, 1 << 20, 16384);
      vm->compiler_ptr = own_compiler;
    }
  }
  void TearDown() override {
    input.reset();
    if (own_compiler) {
      vm->compiler_ptr = nullptr;
      nlv::free_compiler(own_compiler);
    }
    vm->release();
  }

  nlv::compiler& comp() { return *vm->compiler_ptr; }

  void attach(const std::string& source) {
    input = std::make_unique<text_input>(widen(source), u"test.qv");
    comp().attach_input(input.get());
  }

  // The compiled module's function, pinned for the test.
  nlv::value compile(const std::string& source, bool template_mode = false) {
    attach(source);
    nlv::value f = nlv::compile_module(vm->global_scope(), template_mode, 0);
    result.pin(vm, f);
    return f;
  }

  nlv::value code_of(nlv::value f) {
    return nlv::value_is_set(f) ? nlv::object_at<nlv::function_object>(f)->code : f;
  }

  std::string listing(const std::string& source) { return nlv::disassemble(*vm, code_of(compile(source))); }
  std::string names(const std::string& source) { return nlv::opcode_names(*vm, code_of(compile(source))); }
  // The instruction names of the module and, after "|", of each nested
  // function.
  std::string all_names(const std::string& source) {
    std::string l = listing(source), out;
    for (size_t at = 0; at < l.size();) {
      size_t end = l.find('\n', at);
      std::string row = l.substr(at, end - at);
      at = end + 1;
      if (row.rfind("==", 0) == 0) {
        out += " |";
        continue;
      }
      size_t a = row.find(' ') + 1, b = row.find(' ', a);
      out += (out.empty() ? "" : " ") + row.substr(a, b == std::string::npos ? b : b - a);
    }
    return out;
  }

  // An Error's message, any other thrown value printed.
  std::string thrown_text() {
    nlv::value v = vm->registers[0];
    if (nlv::value_class_of(v) == &nlv::error_dispatch) v = nlv::structure_field(v, 1);
    nlv::string_stream out;
    out.put_value(*vm, v);
    tool::wstring w = out.text();
    return tool::utf8_string(w.c_str(), w.length()).c_str();
  }

  // Runs the module: what it wrote, then "error: " and the message of an
  // error that ended it.
  std::string run(const std::string& source, bool template_mode = false) {
    nlv::string_stream out;
    nlv::stream* saved = vm->output;
    vm->output = &out;
    std::string text;
    try {
      nlv::value f = compile(source, template_mode);
      if (nlv::value_is_set(f)) vm->call_with_argv(nlv::null_value, f, 0, nullptr);
    } catch (const nlv::error_event& e) {
      code = e.code;
      text = "error: " + thrown_text();
    }
    vm->output = saved;
    tool::wstring w = out.text();
    return std::string(tool::utf8_string(w.c_str(), w.length()).c_str()) + text;
  }

  // The message of the error raised while compiling, "" when none was.
  std::string error_of(const std::string& source) {
    try {
      compile(source);
    } catch (const nlv::error_event& e) {
      code = e.code;
      return thrown_text();
    }
    return "";
  }

  nlv::VM* vm = nullptr;
  nlv::compiler* own_compiler = nullptr;
  std::unique_ptr<text_input> input;
  nlv::pinned result;
  int code = 0;
};

// A source that fails to compile, the text after "Bad syntax : " and the line
// the error names.
struct syntax_case {
  const char* source;
  const char* message;
  int line;
  friend void PrintTo(const syntax_case& c, std::ostream* os) { print_source(c.source, os); }
};

// The error text a syntax case raises when compiled as "test.qv".
inline std::string bad_syntax_text(const syntax_case& c) {
  return std::string("Bad syntax : ") + c.message + "\n\ttest.qv\t" + std::to_string(c.line);
}

// Syntax-error tables. A suite is instantiated only in the file that defines
// its test: suites shared between files get a fixture type of their own in
// each file (a subclass) with the same check, because a fixture's type
// identity is not shared between files in every build (the sanitizer build
// gives each file its own).
class SyntaxError : public CompileFixture, public ::testing::WithParamInterface<syntax_case> {
 protected:
  void check() {
    EXPECT_EQ(error_of(GetParam().source), bad_syntax_text(GetParam())) << GetParam().source;
    EXPECT_EQ(code, nlv::error_syntax);
  }
};

// A source and a run of instruction names its code (nested functions after
// " |") must contain.
struct names_case {
  const char* source;
  const char* names;
  friend void PrintTo(const names_case& c, std::ostream* os) { print_source(c.source, os); }
};

// Instruction-name tables, one suite per file as for syntax_error.
class CompiledNames : public CompileFixture, public ::testing::WithParamInterface<names_case> {
 protected:
  void check() {
    std::string n = all_names(GetParam().source);
    EXPECT_NE(n.find(GetParam().names), std::string::npos) << GetParam().source << "\n" << n;
  }
};

}  // namespace qvtest

