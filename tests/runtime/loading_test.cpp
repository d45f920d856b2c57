// The loading services and the global functions over them: include and its
// errors, compiled files (compile, load, digest list, damage), eval,
// parseData, load, store and fetch.
#include <gtest/gtest.h>

#include <string>

#include "core/dictionary.h"
#include "core/str.h"
#include "core/codepage.h"
#include "engine/bytes.h"
#include "engine/compiled_file.h"
#include "engine/function.h"
#include "engine/fuse.h"
#include "engine/instruction.h"
#include "engine/roots.h"
#include "engine/tuple.h"
#include "engine/error.h"
#include "engine/file_digest.h"
#include "engine/stream_memory.h"
#include "engine/stream_string.h"
#include "engine/struct.h"
#include "engine/symbol.h"
#include "engine/vm.h"
#include "host/base/host.h"
#include "host/base/virtual_path.h"
#include "platform/canonical_path.h"
#include "runtime/loading.h"
#include "tests/case_name.h"
#include "tests/runtime/open_descriptors.h"
#include "tests/runtime/script_fixture.h"
#include "tests/scratch_folder.h"

namespace qvtest {
namespace {

using namespace nlv;

// Runs module text through the loader (load_stream), as include and a
// program's start-up file are run.
class Loading : public qv_runtime_test::script_fixture {
 protected:
  // Runs before the base destructor releases the VM. The digest test points file_digests at a
  // dictionary local to its body, which is already gone by then, so the pointer must be cleared
  // first.
  ~Loading() override { vm->file_digests = nullptr; }

  // What the module wrote, then " error N: message" when an error ended it.
  std::string run(const std::string& source) {
    // The wide text stays in scope for as long as the stream that reads it.
    tool::wstring text = tool::wide_of(source);
    string_i_stream in(text.c_str(), text.length(), u"test.qv");
    std::string result;
    try {
      load_stream(vm->global_scope(), in, nullptr, 0);
    } catch (const error_event& e) {
      // thrown() reads the VM's register 0, so the message is taken here, before any other script
      // can run and replace it.
      result = " error " + std::to_string(e.code) + ": " + thrown();
    }
    // Output made before the error comes first: a script that writes "a" and then fails gives "a
    // error N: message".
    return written() + result;
  }

  // Hands over the output so far and starts afresh. vm->output points at the member itself, so
  // assigning a new stream to it leaves that pointer valid.
  std::string written() {
    std::string w = tool::utf8_of(output.text());
    output = string_stream();
    return w;
  }

  // Compiles the file of the folder into its compiled form beside it.
  void compile(const std::string& name) {
    // The output name is the source name plus "c": x.qv gives x.qvc. A failed ASSERT leaves just
    // this helper; the calling test is marked failed but carries on.
    ASSERT_TRUE(compile_file(vm->global_scope(), tool::wide_of(folder.file(name)), tool::wide_of(folder.file(name + "c")),
                             false));
  }

  // The include statement of the folder's file.
  std::string include(const std::string& name) { return "include \"" + folder.file(name) + "\";"; }

  // Belongs to the fixture object, so each test starts with its own folder and cannot meet another
  // test's files.
  scratch_folder folder;
};

// ---- include ----------------------------------------------------------------

TEST_F(Loading, IncludeRunsAFileOncePerNamespace) {
  folder.write("lib.qv", "= \"lib ran\\n\"; var fromLib = 5;");
  EXPECT_EQ(run(include("lib.qv") + "= fromLib;"), "lib ran\n5");
  // Both runs share the VM and its global namespace, so the second include adds no output and the
  // script simply goes on.
  EXPECT_EQ(run(include("lib.qv") + "= \" again\";"), " again");
}

// The first two cases share code 31 but differ in message: the name is matched with its letter
// case, and a path without a folder part is refused for that reason. In the third the file
// includes itself; the inner include must be passed over while the outer one is still running, or
// it would recurse without end.
TEST_F(Loading, IncludeErrors) {
  folder.write("main.qv", "= 1;");
  EXPECT_EQ(run(include("Main.qv")), " error 31: Included file 'Main.qv' not found! Simulation mode!");
  EXPECT_EQ(run("include \"nofolder.qv\";"), " error 31: Included file hasn't parent directory!");
  folder.write("looper.qv", "include \"" + folder.file("looper.qv") + "\"; = \"once\";");
  EXPECT_EQ(run(include("looper.qv")), "once");
}

TEST_F(Loading, IncludeTakesTheCompiledFormOnlyWithoutASource) {
  folder.write("x.qv", "= \"from source\";");
  compile("x.qv");
  EXPECT_EQ(run(include("x.qv")), "from source");
  // With the source gone, x.qvc is all that include can find, and it still writes the text it was
  // compiled from.
  std::filesystem::remove(folder.file("x.qv"));
  TearDown();
  SetUp();
  EXPECT_EQ(run(include("x.qv")), "from source");
}

// Definitions, classes and the names their methods read belong to the
// namespace the include is made in, whether the file is read as source or
// in its compiled form.
TEST_F(Loading, CompiledIncludeRunsInTheIncludingNamespaceAsItsSourceDoes) {
  folder.write("defs.qv",
               "var where = \"inside\";"
               "property shown(v) { get return where + \" through its getter\"; }"
               "class Reader { function read() { return shown; } }");
  // Builds a script that includes the file inside namespace `box`, then creates a Reader from
  // outside it. read() is called twice, so a repeated lookup of `shown` must give the same answer
  // as the first.
  auto script = [&](const std::string& box) {
    return "namespace " + box + " { " + include("defs.qv") + " } " + box + ".r = new " + box + ".Reader(); = " + box +
           ".where + \", \" + " + box + ".r.read() + \", \" + " + box + ".r.read();";
  };
  // The first part is `where` read directly; the other two come from `shown`, whose getter must
  // find `where` in the including namespace although the call starts outside it.
  const std::string expected = "inside, inside through its getter, inside through its getter";
  EXPECT_EQ(run(script("FromSource")), expected);
  compile("defs.qv");
  std::filesystem::remove(folder.file("defs.qv"));
  // A fresh namespace name, so the include is not skipped as one already made in FromSource.
  EXPECT_EQ(run(script("FromCompiled")), expected);
}

TEST_F(Loading, IncludeOfADamagedOrFailingCompiledFileIsAnError) {
  // The length is passed explicitly because the bytes contain zeros, at which a plain C string
  // would end. No bad.qv exists, so the include falls to bad.qvc, and the message names that file.
  folder.write("bad.qvc", std::string("qvf\x01\0\0\x01\0\0\0\0\0\x05", 13));
  EXPECT_EQ(run(include("bad.qv")), " error 22: Wrong bytecode format in " + folder.file("bad.qvc"));
  folder.write("throws.qv", "throw \"from compiled\";");
  compile("throws.qv");
  std::filesystem::remove(folder.file("throws.qv"));
  // A script's own throw passes through the include with its code and text, unlike
  // load_compiled_file, which answers false for it.
  EXPECT_EQ(run(include("throws.qv")), " error 8192: from compiled");
}

// A host whose application declares only the "ui" library, keeping its log.
class declaring_host final : public Host, public Application {
 public:
  // One object plays both roles, so the loader's question about declared libraries comes back to
  // uses() below.
  Application* application() override { return this; }
  int logMessage(const char* text) override {
    // Lines are appended without a separator; the expected text therefore ends in the newline the
    // message itself carries.
    log += text;
    return 0;
  }
  tool::wstring uses() const override { return u"ui"; }
  std::string log;
};

TEST_F(Loading, LibraryIncludeWarnsWhenTheApplicationDoesNotDeclareIt) {
  tool::wstring saved_lib = libraryRoot();
  setLibRoot(tool::wide_of(folder.slash()));
  folder.write("mylib/x.qv", "= \"x ran\";");
  folder.write("ui/y.qv", "= \"y ran\";");
  declaring_host host;
  // The missing declaration is a warning and does not stop the include: both files run. The log
  // then holds one line, for mylib, and none for the declared ui.
  EXPECT_EQ(run("include \"lib://mylib/x.qv\"; include \"lib://ui/y.qv\";"), "x rany ran");
  EXPECT_EQ(host.log, "Log-W:\t0\tReference to 'mylib' library is missing. Check your projects's settings\n");
  setLibRoot(saved_lib);
}

// ---- compiled files -----------------------------------------------------------

TEST_F(Loading, CompiledFileKeepsFunctionsClassesAndText) {
  // Covers what a compiled file must carry: a class with a constructor, a closure, non-ASCII text,
  // a float and a symbol. K(21) doubles to 42, and outer(1)(2) adds the captured 1 to 2 for 3.
  folder.write("m.qv",
               "class K { function this(v) { this.v = v; } function twice() { return this.v * 2; } }\n"
               "function outer(a) { return :x: a + x; }\n"
               "= (new K(21)).twice(); = \" \"; = outer(1)(2); = \" \u00e9\u20ac \"; = 2.5; = \" \"; = #sym;");
  compile("m.qv");
  EXPECT_TRUE(load_compiled_file(vm->global_scope(), tool::wide_of(folder.file("m.qvc")).c_str()));
  EXPECT_EQ(written(), "42 3 \u00e9\u20ac 2.500000 sym");
}

// A source holding nothing but a comment compiles successfully, and the output file is created
// with zero bytes.
TEST_F(Loading, CompileFileOfAnEmptySourceWritesAnEmptyFile) {
  folder.write("empty.qv", "  // nothing\n");
  compile("empty.qv");
  EXPECT_TRUE(folder.exists("empty.qvc"));
  EXPECT_EQ(folder.read("empty.qvc"), "");
}

TEST_F(Loading, CompileFileNeverOverwritesItsSourceOrAGoodOutput) {
  folder.write("s.qv", "= 1;");
  // "./s.qv" is another spelling of the source path, so comparing the two names as plain text
  // would miss the match and destroy the source.
  EXPECT_FALSE(
      compile_file(vm->global_scope(), tool::wide_of(folder.file("s.qv")), tool::wide_of(folder.file("./s.qv")), false));
  EXPECT_EQ(folder.read("s.qv"), "= 1;");
  folder.write("bad.qv", "var = ;");
  // Stands for an earlier successful output. It must survive a syntax error, so the output may not
  // be emptied before compilation has succeeded.
  folder.write("bad.qvc", "good older file");
  try {
    compile_file(vm->global_scope(), tool::wide_of(folder.file("bad.qv")), tool::wide_of(folder.file("bad.qvc")), false);
    // Reached when compile_file returns normally, which would otherwise let the test pass without
    // any error.
    ADD_FAILURE() << "no syntax error";
  } catch (const error_event& e) {
    EXPECT_EQ(e.code, error_syntax);
  }
  EXPECT_EQ(folder.read("bad.qvc"), "good older file");
}

TEST_F(Loading, DigestListRefusesAChangedFileUnderAnySpelling) {
  folder.write("d.qv", "= \"ran\";");
  compile("d.qv");
  std::string good = file_digest_text(folder.read("d.qvc"));
  tool::dictionary<tool::string, tool::string> digests;
  // The list is keyed by canonical path, and this entry holds a digest that does not match the
  // file.
  digests[tool::string(canonicalPath(folder.file("d.qvc")).c_str())] = tool::string("AAAAAAAAAAAAAAAAAAAAAAAAAAA=");
  // The VM keeps a pointer to this local dictionary, so the corrected entry below takes effect
  // without setting it again.
  vm->file_digests = &digests;
  // The second spelling has an extra "/./" and must lead to the same entry; looking up the path as
  // given would find no digest for it.
  for (const std::string& path : {folder.file("d.qvc"), folder.path() + "/./d.qvc"}) {
    std::string message;
    try {
      load_compiled_file(vm->global_scope(), tool::wide_of(path).c_str());
    } catch (const error_event& e) {
      message = std::to_string(e.code) + " " + thrown();
    }
    // A mismatch is reported with the same code and words as a missing file, using the caller's
    // spelling of the path. If nothing is thrown, `message` stays empty and this fails.
    EXPECT_EQ(message, "18 File not found - " + path);
  }
  // Replacing the entry with the file's real digest lets the same file load and run.
  digests[tool::string(canonicalPath(folder.file("d.qvc")).c_str())] = tool::string(good.c_str());
  EXPECT_TRUE(load_compiled_file(vm->global_scope(), tool::wide_of(folder.file("d.qvc")).c_str()));
  EXPECT_EQ(written(), "ran");
}

// An error thrown by the script becomes a false answer here, and the thrown value stays where
// thrown() can read it.
TEST_F(Loading, ScriptErrorInACompiledFileAnswersFalseWithTheErrorKept) {
  folder.write("t.qv", "throw \"kept\";");
  compile("t.qv");
  EXPECT_FALSE(load_compiled_file(vm->global_scope(), tool::wide_of(folder.file("t.qvc")).c_str()));
  EXPECT_EQ(thrown(), "kept");
}

// Marks the file offsets of the opcode bytes of the code and of its code
// literals, found by their bytes as compiled.
void mark_opcodes(value code, const std::string& file, std::vector<bool>& is_opcode) {
  // Takes the bytes in the form they were compiled to, since they are searched for in the file
  // below.
  std::vector<uint8_t> compiled = bytecode_as_compiled(tuple_get(code, code_bytecode));
  int32_t length = int32_t(compiled.size());
  std::string original(compiled.begin(), compiled.end());
  std::vector<int32_t> starts;
  for (int32_t pos = 0; pos < length;) {
    starts.push_back(pos);
    int32_t size = instruction_size(compiled.data(), length, pos);
    // A size of zero or less still moves on by one byte, so the walk always ends.
    pos += size > 0 ? size : 1;
  }
  size_t at = file.find(original);
  ASSERT_NE(at, std::string::npos);
  // Turns an offset within the code into one within the file: code found at 40 with an instruction
  // starting at 3 marks byte 43.
  for (int32_t start : starts) is_opcode[at + size_t(start)] = true;
  // Functions and methods are literals of the code that defines them, so the recursion reaches
  // nested code at any depth.
  for (int32_t k = code_first_literal; k < tuple_count(code); ++k)
    if (is_compiled_code(tuple_get(code, k))) mark_opcodes(tuple_get(code, k), file, is_opcode);
}

// Every damage to a good compiled file, truncated at each byte, or with a
// count or an operand one up or one down, is refused or runs as some other
// valid program: never a crash. The script has no loops, so no damaged jump
// can make one.
TEST_F(Loading, EveryDamagedCompiledFileIsRefusedOrRunsSafely) {
  // The script mixes classes, default arguments, literals, try with finally, switch and a lambda,
  // to bring many instruction kinds into the file. In f(1) the array has three elements, so 3 + 1
  // = 4 selects "four".
  folder.write("c.qv",
               "class P { function this(x) { this.x = x; } function value() { return this.x; } }\n"
               "function f(a, b = 2) { var t = [a, b, \"s\"]; return t.length + a; }\n"
               "var o = {k: 1, \"m\": 2.5, n: #sym};\n"
               "try { throw \"e\"; } catch (e) { = e; } finally { = \"f\"; }\n"
               "switch (f(1)) { case 4: = \"four\"; break; default: = \"other\"; }\n"
               "= (new P(3)).value() + f(2, 3); = o.k; = (:x: x * 2)(4);\n");
  compile("c.qv");
  std::string good = folder.read("c.qvc");
  // Guards against an almost empty file, on which the loops below would prove little.
  ASSERT_GT(good.size(), 100u);
  std::vector<bool> is_opcode(good.size(), false);
  {
    // Loads the undamaged file first, since its code objects tell where the opcodes lie.
    memory_i_stream in(good, u"good");
    value fn;
    ASSERT_TRUE(read_compiled_stream(vm->global_scope(), in, &fn));
    // Roots the function while its code is examined; the code is then reached through the pin, not
    // through `fn`.
    pinned keep(vm, fn);
    mark_opcodes(object_at<function_object>(keep.get())->code, good, is_opcode);
  }
  // Loads the bytes and, if they are accepted, runs them. Script and format errors are both
  // acceptable outcomes, so just error_event is caught; any other exception or a crash fails the
  // test.
  auto attempt = [&](const std::string& bytes) {
    memory_i_stream in(bytes, u"damaged");
    try {
      value fn;
      if (read_compiled_stream(vm->global_scope(), in, &fn)) vm->call_with_argv(null_value, fn, 0, nullptr);
    } catch (const error_event&) {
    }
    // Discards whatever the damaged program wrote, so output does not pile up over the many
    // attempts.
    written();
  };
  // Tries each proper prefix, from zero bytes up to one byte short. A refusal may be a false
  // answer or an exception, but the exception must carry one of the two format codes.
  for (size_t n = 0; n < good.size(); ++n) {
    memory_i_stream in(std::string_view(good).substr(0, n), u"cut");
    value fn;
    bool loaded = true;
    try {
      loaded = read_compiled_stream(vm->global_scope(), in, &fn);
    } catch (const error_event& e) {
      loaded = false;
      EXPECT_TRUE(e.code == error_bad_bytecode || e.code == error_bad_version) << n;
    }
    EXPECT_FALSE(loaded) << "cut at " << n;
  }
  for (size_t i = 0; i < good.size(); ++i) {
    // Opcodes stay as compiled, so the changes fall on the other bytes of the file, such as counts
    // and operands.
    if (is_opcode[i]) continue;
    for (int delta : {1, -1}) {
      std::string bytes = good;
      // The cast back to char wraps around: 0 less one becomes 0xFF, and 0xFF plus one becomes 0.
      bytes[i] = char(uint8_t(bytes[i]) + delta);
      attempt(bytes);
    }
  }
}

// ---- eval, parseData, load ----------------------------------------------------

struct script_case {
  const char* name;
  const char* source;
  // The exact text run() must return, or null when any message with code 4096 will do.
  const char* expected;
};

void PrintTo(const script_case& c, std::ostream* os) { *os << c.name; }

// Joins the fixture with the table, so each row runs in a new VM and folder and sees no variables
// of another row.
class LoadingScripts : public Loading, public ::testing::WithParamInterface<script_case> {};

// Outputs of one script run together without separators: 1, then "symbol", then x gives
// "1symbolx". Expected errors begin with the space that run() puts before them.
const script_case script_cases[] = {
    {"eval returns the last value", "= eval(\"1 + 2\");", "3"},
    {"eval of an empty text", "= typeof eval(\"\");", "undefined"},
    {"eval with this", "var o = {v: 7}; = o.eval(\"this.v\");", "7"},
    {"eval with an integer namespace", "eval(\"1\", 3);", " error 5: Wrong type - 3:Integer"},
    {"eval of a number", "eval(5);", " error 5: Wrong type - 5:Integer"},
    {"parseData bare names are symbols", "var d = parseData(\"{a: 1, b: [x, 2]}\"); = d.a; = typeof d.b[0]; = d.b[0];",
     "1symbolx"},
    {"parseData of an empty text", "= typeof parseData(\"\");", "undefined"},
    {"parseData refuses calls", "parseData(\"f(1)\");", nullptr},
    {"parseData refuses operators", "parseData(\"1 + 2\");", nullptr},
    {"parseData refuses classes", "parseData(\"{:Object a: 1}\");", nullptr},
    {"load of a missing file", "load(\"no/such/file.qv\");", " error 18: File not found - no/such/file.qv"},
    {"store of a number path", "store(1, 2);", " error 5: Wrong type - 1:Integer"},
    {"fetch of a missing file", "= fetch(\"no/such/file\");", "null"},
};

TEST_P(LoadingScripts, Behave) {
  std::string got = run(GetParam().source);
  if (GetParam().expected)
    EXPECT_EQ(got, GetParam().expected);
  else
    EXPECT_EQ(got.rfind(" error 4096: ", 0), 0u) << got;
}

INSTANTIATE_TEST_SUITE_P(Table, LoadingScripts, ::testing::ValuesIn(script_cases),
                         [](const auto& info) { return case_name(info.param.name, info.index); });

TEST_F(Loading, LoadWithEchoWritesTemplateTextAndRestoresTheOutput) {
  // With true as its second argument, load treats the file as a template: text outside the marks
  // is written as it stands, and the expression is replaced by 2.
  folder.write("t.qv", "before <%= 1 + 1 %> after");
  EXPECT_EQ(run("load(\"" + folder.file("t.qv") + "\", true);"), "before 2 after");
  folder.write("fail.qv", "text <% throw \"x\"; %>");
  stream* saved = vm->output;
  // Two spaces follow "text": one from the template, one from the prefix run() adds. Output made
  // before the throw is kept.
  EXPECT_EQ(run("load(\"" + folder.file("fail.qv") + "\", true);"), "text  error 8192: x");
  // The echo may redirect the VM's output while it works, so the pointer must be back in place
  // even when the script throws.
  EXPECT_EQ(vm->output, saved);
  // A template has to write its text, so an output that refuses writing must produce an error and
  // not silent loss.
  vm->output = &null_stream();
  EXPECT_EQ(run("load(\"" + folder.file("t.qv") + "\", true);"), " error 26: IO error - output stream is read-only");
  vm->output = saved;
}

TEST_F(Loading, LoadClosesItsFileWhetherTheScriptEndsOrThrows) {
  folder.write("ends.qv", "= \"ran\";");
  folder.write("throws.qv", "throw \"x\";");
  folder.write("broken.qv", "var = ;");
  // Counted after the files are written, so a difference at the end comes from the loads. The
  // three scripts cover a normal end, a throw while running and a failure to compile.
  int before = qv_runtime_test::open_descriptors();
  EXPECT_EQ(run("load(\"" + folder.file("ends.qv") + "\");"), "ran");
  EXPECT_EQ(run("load(\"" + folder.file("throws.qv") + "\");"), " error 8192: x");
  EXPECT_NE(run("load(\"" + folder.file("broken.qv") + "\");").find(" error "), std::string::npos);
  EXPECT_EQ(qv_runtime_test::open_descriptors(), before);
}

// ---- store and fetch ------------------------------------------------------------

TEST_F(Loading, StoreAndFetchThroughADataPath) {
  tool::wstring saved_app = applicationRoot();
  setAppRoot(tool::wide_of(folder.slash()));
  // store answers true, then come the fields 1, 2, 3 and the length 2: "true1232".
  EXPECT_EQ(run("var o = {a: 1, b: [2, 3]}; = store(\"data://s.bin\", o);"
                "var back = fetch(\"data://s.bin\"); = back.a; = back.b[0]; = back.b[1]; = back.b.length;"),
            "true1232");
  // The array contains itself. The copy must do so too, with b[1] being b itself, so b[1][1][0]
  // leads back to the first element, 1.
  EXPECT_EQ(run("var a = [1]; a[1] = a; = store(\"data://a.bin\", a); var b = fetch(\"data://a.bin\");"
                "= b[1] === b; = b[1][1][0];"),
            "truetrue1");
  setAppRoot(saved_app);
}

TEST_F(Loading, DatesStoreAndFetchAsDates) {
  std::string path = folder.file("date.bin");
  // The value is one day in milliseconds. It is stored inside an array, so the date must keep its
  // type as an element as well.
  EXPECT_EQ(run("= store(\"" + path + "\", [new Date(86400000.0)]); var d = fetch(\"" + path +
                "\")[0]; = \" \"; = typeof d; = \" \"; = d.valueOf();"),
            "true date 86400000.000000");
  // Ticks no Date can hold make a damaged stream.
  folder.write("far.bin", std::string("qvf\x02\0\0\x01\0\0\0\0\0\x0D\x7F\xFF\xFF\xFF\xFF\xFF\xFF\xFF", 21));
  EXPECT_EQ(run("= fetch(\"" + folder.file("far.bin") + "\");"), "null");
}

// The writer is closed before the reader opens the file, and `b` is used after the reader is
// closed, so the fetched value may not depend on its stream.
TEST_F(Loading, StreamsServeStoreFetchEvalAndParseData) {
  std::string path = folder.file("s.bin");
  EXPECT_EQ(run("var w = Stream.openFile(\"" + path + "\", \"wb\"); = store(w, [1, \"t\u00e9\", #three]); w.close();"
                "var r = Stream.openFile(\"" + path + "\", \"rb\"); var b = fetch(r); r.close();"
                "= b[1]; = b[2]; = eval(Stream.openString(\"40 + 2\")); = parseData(Stream.openString(\"[a]\"))[0];"),
            "truet\u00e9three42a");
}

TEST_F(Loading, StoreThatFailsKeepsTheOldFile) {
  std::string path = folder.file("keep.bin");
  EXPECT_EQ(run("= store(\"" + path + "\", 5);"), "true");
  std::string before = folder.read("keep.bin");
  // A function cannot be stored, so the answer is false. The old bytes must remain, which rules
  // out writing straight over the target.
  EXPECT_EQ(run("= store(\"" + path + "\", {f: function() {}});"), "false");
  EXPECT_EQ(folder.read("keep.bin"), before);
  // The single name is keep.bin itself: the failed store may leave no temporary file behind.
  EXPECT_EQ(folder.names().size(), 1u);
  EXPECT_EQ(run("= fetch(\"" + path + "\");"), "5");
}

// Two kinds of bad input have different results: a script source raises error 22, while a file
// whose data breaks off early answers null.
TEST_F(Loading, FetchOfASourceOrDamagedFile) {
  folder.write("src.qv", "var x = 1;");
  EXPECT_EQ(run("fetch(\"" + folder.file("src.qv") + "\");"), " error 22: Wrong bytecode format in input stream");
  folder.write("cut.bin", std::string("qvf\x02\0\0\x01\0\0\0\0\0\x06\0\0\0\x05", 17));
  EXPECT_EQ(run("= fetch(\"" + folder.file("cut.bin") + "\");"), "null");
}

}  // namespace
}  // namespace qvtest
