// XMLScanner beyond what the script tests show: an instance that was never
// constructed answers without touching a scanner, and the Stream a scanner
// reads from survives collections while only the scanner holds it.
#include "engine/native_class.h"
#include "engine/resolve.h"
#include "tests/runtime/script_fixture.h"

namespace qv_runtime_test {

namespace {

class XmlScanner : public script_fixture {};

TEST_F(XmlScanner, AnInstanceNeverConstructedAnswersNeutrally) {
  nlv::value blank = vm->make_native_object(vm->record(nlv::vm_record::xml_scanner));
  nlv::scope_set_variable(vm->root_scope(), nlv::symbol_value_of("blank"), blank, true);
  EXPECT_EQ(run("= blank.token(); = \" \"; = blank.token(true) == XMLScanner.ERROR; = \" \"; = blank.stepBack();"
                "= \" \"; = blank.value; = blank.tag; = blank.attribute; = blank.lineNo;"),
            "-1 true undefined undefinedundefinedundefinedundefined");
  EXPECT_EQ(run("blank.this(Stream.openString(\"<b/>\")); blank.token(); = blank.token(); = blank.tag;"),
            "1b");
}

TEST_F(XmlScanner, TheStreamLivesAsLongAsTheScanner) {
  EXPECT_EQ(run("function make() { var s = Stream.openString(\"<a k='v'>text</a>\"); s.encoding = \"utf8\";"
                "  return new XMLScanner(s); }"
                "var x = make(); var junk = []; for (var i = 0; i < 2000; i++) junk.push([i]);"
                "gc(); junk = null; gc();"
                "for (var t = x.token(); t > 0; t = x.token()) { = t; gc(); = x.value; = \" \"; }"),
            "1 5v 3v 6text 2 ");
}

TEST_F(XmlScanner, ConstructingAgainStartsOverOnTheNewStream) {
  EXPECT_EQ(run("var x = new XMLScanner(Stream.openString(\"\\n\\n<a>\")); x.token(); x.token(); = x.lineNo;"
                "x.this(Stream.openString(\"<b>\")); = x.lineNo; x.token(); = x.token(); = x.tag;"),
            "311b");
}

}  // namespace

}  // namespace qv_runtime_test
