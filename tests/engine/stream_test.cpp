/*
 * Tests streams from characters down to bytes: encoders, text in memory, line and block reading,
 * redirection, files, sockets and the folder listing. The encoder tests run over an in-memory
 * byte_stream, so the written bytes can be inspected and the read bytes chosen. A read gives a
 * UTF-16 unit or a byte, -1 at the end and -2 for a time-out, and the tests keep these two apart.
 * Files and sockets are opened through a VM whose flags permit or refuse them, and each stream
 * opened that way is given up with close_and_release.
 */
#include "engine/stream.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/stream_file.h"
#include "engine/stream_folder.h"
#include "engine/stream_indirect.h"
#include "engine/stream_socket.h"
#include "engine/stream_string.h"
#include "engine/string_obj.h"
#include "engine/vector.h"
#include "tests/engine/stream_fixture.h"
#include "tests/platform/loopback_server.h"

namespace qvtest {
namespace {

using namespace nlv;

// Bytes in memory with an optional time-out (-2) at one position; says it
// is an input so that encoders look for a byte-order mark.
class byte_stream : public stream {
 public:
  explicit byte_stream(std::string b = "") : bytes(std::move(b)) {}
  int read_byte() override {
    // The time-out fires once and does not move the position, so the next read gives the byte that
    // was held back.
    if (pos == timeout_at) {
      timeout_at = SIZE_MAX;
      return -2;
    }
    // Without the cast, a byte of 0xFF could become -1 where char is signed and look like the end.
    return pos < bytes.size() ? static_cast<unsigned char>(bytes[pos++]) : -1;
  }
  // Writing appends and leaves the read position alone, so a test can write and then read from the
  // start without a rewind.
  bool write_byte(tool::byte b) override {
    bytes += char(b);
    return true;
  }
  bool is_input() override { return true; }
  std::string bytes;
  size_t pos = 0;
  size_t timeout_at = SIZE_MAX;  // where one read answers -2

 protected:
  void on_rewind() override { pos = 0; }
};

// Stops at the end of the stream. A time-out is collected like a character, and the limit of 100
// keeps a stream that never ends from hanging the test.
std::vector<int> all_chars(stream& s) {
  std::vector<int> out;
  for (int c; (c = s.get()) != -1 && out.size() < 100;) out.push_back(c);
  return out;
}

using chars = std::vector<int>;

TEST(Encoders, WriteAndReadEachForm) {
  byte_stream raw;
  EXPECT_TRUE(raw.put(0x141));  // keeps the low 8 bits
  EXPECT_EQ(raw.bytes, "\x41");

  byte_stream u8;
  u8.set_encoder(utf8_encoder_instance());
  for (int c : {0x61, 0xE9, 0x20AC, 0x1F600}) EXPECT_TRUE(u8.put(c));
  EXPECT_EQ(u8.bytes, "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
  // U+1F600 is written as one code point but read as two units: less 0x10000 it is 0xF600, whose
  // upper ten bits 0x3D give D83D and whose lower ten bits 0x200 give DE00.
  EXPECT_EQ(all_chars(u8), (chars{'a', 0xE9, 0x20AC, 0xD83D, 0xDE00}));
  EXPECT_STREQ(u8.get_encoder()->name(), "utf8");

  byte_stream u16;
  u16.set_encoder(unicode_encoder_instance());
  for (int c : {0x61, 0x20AC, 0x1F600}) EXPECT_TRUE(u16.put(c));
  // The low byte comes first, so 20AC is stored as AC 20; no mark is written ahead of the text.
  EXPECT_EQ(u16.bytes, std::string("a\0\xAC\x20\x3D\xD8\x00\xDE", 8));
  EXPECT_EQ(all_chars(u16), (chars{'a', 0x20AC, 0xD83D, 0xDE00}));

  // A null encoder puts the raw one back, so get_encoder still has something to return.
  u16.set_encoder(nullptr);
  EXPECT_STREQ(u16.get_encoder()->name(), "raw");
}

TEST(Encoders, AttachingDropsAByteOrderMarkOrRewinds) {
  byte_stream with_mark("\xEF\xBB\xBFok");
  with_mark.set_encoder(utf8_encoder_instance());
  EXPECT_EQ(all_chars(with_mark), (chars{'o', 'k'}));

  byte_stream without("ok");
  // Takes the 'o' first, so that only the rewind done while attaching can bring it back.
  without.get();
  without.set_encoder(utf8_encoder_instance());
  EXPECT_EQ(all_chars(without), (chars{'o', 'k'}));

  byte_stream wide_mark(std::string("\xFF\xFEo\0", 4));
  wide_mark.set_encoder(unicode_encoder_instance());
  EXPECT_EQ(all_chars(wide_mark), (chars{'o'}));
}

TEST(Encoders, ATimeOutStaysATimeOutAtAnyByte) {
  struct row {
    const char* name;
    encoder* e;
    std::string bytes;
    size_t at;
  } rows[] = {
      {"raw", raw_encoder_instance(), "ab", 0},
      {"utf8 lead", utf8_encoder_instance(), "\xC3\xA9", 0},
      {"utf8 second byte", utf8_encoder_instance(), "\xC3\xA9", 1},
      {"utf8 fourth byte", utf8_encoder_instance(), "\xF0\x9F\x98\x80", 3},
      {"utf16 low byte", unicode_encoder_instance(), std::string("a\0", 2), 0},
      {"utf16 high byte", unicode_encoder_instance(), std::string("a\0", 2), 1},
  };
  for (const row& r : rows) {
    byte_stream s(r.bytes);
    s.set_encoder(r.e);
    // Attaching may have read bytes in search of a mark. The position is therefore reset and the
    // time-out armed only afterwards; otherwise that search could use it up.
    s.pos = 0;
    s.timeout_at = r.at;
    // Where the time-out comes at a later byte, the lead byte is already consumed, and still no
    // partial character or end may be reported.
    EXPECT_EQ(s.get(), -2) << r.name;
  }
}

TEST(StringStreams, HoldUtf8BehindAByteOrderMark) {
  string_stream empty(u"", 0);
  EXPECT_EQ(all_chars(empty), (chars{0xFEFF}));
  // The mark is seen by a reader of the stream but is not part of the text.
  EXPECT_EQ(empty.text().length(), 0);

  std::u16string marked = u"\uFEFFab";
  string_stream from_marked(marked.data(), int(marked.size()));
  // Text that already begins with the mark does not get a second one.
  EXPECT_EQ(all_chars(from_marked), (chars{0xFEFF, 'a', 'b'}));

  string_stream s(u"xy", 2);
  // Attaching the encoder skips the stored mark, so the first character read is the first of the
  // text.
  s.set_encoder(utf8_encoder_instance());
  EXPECT_EQ(s.get(), 'x');

  string_stream out;
  EXPECT_TRUE(out.put(0x1F600));
  EXPECT_TRUE(out.put(0x200000));  // no form: nothing is stored
  EXPECT_TRUE(out.put_str("\xC3\xA9"));
  EXPECT_EQ(std::u16string(out.text().c_str()), u"\U0001F600\u00E9");
  EXPECT_EQ(all_chars(out), (chars{0xFEFF, 0xD83D, 0xDE00, 0xE9}));
  EXPECT_TRUE(out.close());
  EXPECT_EQ(out.get(), -1);

  string_stream with_nul(std::u16string(u"a\0b", 3).data(), 3);
  // Three units were passed, but the text ends at the zero, so 'b' is not there.
  EXPECT_EQ(all_chars(with_nul), (chars{0xFEFF, 'a'}));
}

TEST(StringStreams, ReadOnlyWideText) {
  // The length counts units: one for 'a' and two for the surrogate pair.
  string_i_stream s(u"a\U0001F600", 3, u"name");
  EXPECT_TRUE(s.is_input());
  EXPECT_FALSE(s.is_output());
  EXPECT_EQ(all_chars(s), (chars{'a', 0xD83D, 0xDE00}));
  EXPECT_EQ(std::u16string(s.name()), u"name");
}

TEST(StreamReaders, CountLinesAndEnds) {
  tool::array<tool::byte> got;
  string_i_stream one(u"abc", 3);
  // A count of 0 still takes one character, 'a', and the next call takes 'b'. Asking for five then
  // finds only 'c', which is kept even though the answer is false.
  EXPECT_TRUE(one.read(got, 0));
  EXPECT_EQ(got.size(), 1);
  EXPECT_TRUE(one.read(got, 1));
  EXPECT_FALSE(one.read(got, 5));
  EXPECT_EQ(got.size(), 3);

  string_i_stream all(u"xyz", 3);
  got.clear();
  // A negative count reads up to the end, so false here means that the end was reached and not
  // that nothing was read.
  EXPECT_FALSE(all.read(got, -1));
  EXPECT_EQ(got.size(), 3);
  string_i_stream rest(u"\u0141q", 2);
  got.clear();
  EXPECT_EQ(rest.read_to_end(got), -1);
  EXPECT_EQ(got[0], 0x41);  // the low byte of each character

  string_i_stream lines(u"first\nsecond line\n", 18);
  char buf[8];
  EXPECT_TRUE(lines.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "first");
  EXPECT_TRUE(lines.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "second ");  // cut to the buffer; the rest of the line is read
  // At the end the buffer is emptied too, so the previous line does not linger in it.
  EXPECT_FALSE(lines.read_line(buf, sizeof buf));
  EXPECT_STREQ(buf, "");
}

TEST(StreamWriters, JoinSurrogatesAndStopAtARefusal) {
  byte_stream u8;
  u8.set_encoder(utf8_encoder_instance());
  std::u16string text = u"\U0001F600\xD800z";
  // The four units are a full pair, a high half without its partner, and 'z'. The pair must become
  // one four-byte form, while the lone half takes three bytes.
  EXPECT_TRUE(u8.put_chars(text.data(), text.data() + text.size()));
  EXPECT_EQ(u8.bytes, "\xF0\x9F\x98\x80\xED\xA0\x80z");  // a lone half goes out alone
  EXPECT_TRUE(u8.put_wstr(nullptr));

  stream& none = null_stream();
  EXPECT_EQ(none.get(), -1);
  EXPECT_FALSE(none.put('a'));
  EXPECT_FALSE(none.put_wstr(u"ab"));
  // With no characters to write there is nothing to refuse, so even the null stream answers true;
  // a null pointer above is treated the same way.
  EXPECT_TRUE(none.put_wstr(u""));
  EXPECT_FALSE(stream_printf(none, u"%d", 5));

  string_stream out;
  EXPECT_TRUE(stream_printf(out, u"%s=%d;", u"x", 42));
  // An empty format answers false even on a working stream, unlike an empty string given to
  // put_wstr.
  EXPECT_FALSE(stream_printf(out, u""));
  EXPECT_EQ(std::u16string(out.text().c_str()), u"x=42;");
}

TEST(IndirectStreams, FollowTheCell) {
  string_stream first, second;
  stream* cell = &first;
  stream* target_of_null = nullptr;
  // The wrapper keeps the address of the cell, so assigning to cell redirects the very next call.
  // The second wrapper has a valid cell that holds null, which must act as a stream with nothing
  // in it.
  indirect_stream through(&cell), empty(&target_of_null);
  EXPECT_TRUE(through.put('a'));
  cell = &second;
  EXPECT_TRUE(through.put('b'));
  EXPECT_TRUE(through.is_output());
  through.set_name(u"out");
  EXPECT_EQ(std::u16string(second.name()), u"out");
  EXPECT_EQ(std::u16string(first.text().c_str()), u"a");
  EXPECT_EQ(std::u16string(second.text().c_str()), u"b");
  EXPECT_EQ(through.get(), 0xFEFF);

  EXPECT_EQ(empty.get(), -1);
  EXPECT_FALSE(empty.put('a'));
  EXPECT_FALSE(empty.is_input());
  EXPECT_EQ(empty.name(), nullptr);

  auto* wrapper = new indirect_stream(&cell);
  // The target is a local variable here, so it must not be deleted along with the wrapper; the put
  // that follows shows that it is also still open.
  EXPECT_TRUE(wrapper->close_and_release());  // deletes only the wrapper
  EXPECT_TRUE(second.put('c'));
  EXPECT_EQ(std::u16string(second.text().c_str()), u"bc");
}

TEST(FolderListing, CollectsEveryEntryWithForwardSlashes) {
  std::string dir = ::testing::TempDir() + "stream_folder_list";
  // The results are ignored, because the folders may remain from an earlier run with the same
  // entries.
  mkdir(dir.c_str(), 0700);
  mkdir((dir + "/sub").c_str(), 0700);
  fclose(fopen((dir + "/back\\slash").c_str(), "w"));
  tool::array<folder_item> items;
  folder_content_list collect(items);
  std::string pattern = dir + "/*";
  // The four entries are the two dot entries, the file and the folder. The backslash is an
  // ordinary character in a POSIX file name, and the listing turns it into a slash.
  EXPECT_EQ(tool::filesystem::scan(std::u16string(pattern.begin(), pattern.end()).c_str(), &collect), 4);
  std::u16string names;
  for (const folder_item& item : items) names += std::u16string(item.name.c_str()) + u" ";
  EXPECT_EQ(names, u". .. back/slash sub ");
  EXPECT_EQ(items[3].flags & tool::filesystem::directory, tool::filesystem::directory);
}

class StreamVmTest : public vm_fixture {
 protected:
  // Widens byte by byte, which is right only for ASCII paths.
  std::u16string path(const char* name) {
    std::string p = ::testing::TempDir() + name;
    return std::u16string(p.begin(), p.end());
  }
  std::string file_bytes(const std::u16string& p) {
    std::string narrow(p.begin(), p.end()), bytes;
    if (FILE* f = fopen(narrow.c_str(), "rb")) {
      // c is an int so that a 0xFF byte in the file is not taken for EOF.
      for (int c; (c = getc(f)) != EOF;) bytes += char(c);
      fclose(f);
    }
    return bytes;
  }
};

TEST_F(StreamVmTest, FilesOpenByModeLetters) {
  std::u16string p = path("stream_modes.txt");
  stream* w = open_file_stream(*vm, p.c_str(), u"wb+");
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->is_output());
  // The plus sign does not make the stream report itself as an input.
  EXPECT_FALSE(w->is_input());
  EXPECT_EQ(std::u16string(w->name()), p);
  for (char c : std::string("\xEF\xBB\xBFh\xC3\xA9\r\n")) EXPECT_TRUE(w->put(static_cast<unsigned char>(c)));
  EXPECT_TRUE(w->close_and_release());

  stream* r = open_file_stream(*vm, p.c_str(), u"r");
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->get_encoder()->name(), "raw");
  EXPECT_EQ(all_chars(*r), (chars{0xEF, 0xBB, 0xBF, 'h', 0xC3, 0xA9, '\r', '\n'}));
  r->close_and_release();

  stream* r8 = open_file_stream(*vm, p.c_str(), u"r8");
  // The same file now loses its mark and C3 A9 becomes one character, but the line ending stays as
  // two.
  EXPECT_EQ(all_chars(*r8), (chars{'h', 0xE9, '\r', '\n'}));
  r8->close_and_release();

  // Both encoding letters are given, and the 8 wins over the u. Appending adds the three bytes of
  // 20AC without a second mark.
  stream* both = open_file_stream(*vm, p.c_str(), u"a8u");
  EXPECT_STREQ(both->get_encoder()->name(), "utf8");
  EXPECT_TRUE(both->put(0x20AC));
  both->close_and_release();
  EXPECT_EQ(file_bytes(p), "\xEF\xBB\xBFh\xC3\xA9\r\n\xE2\x82\xAC");

  // Opening for writing empties the file, and the u stores 'A' as two bytes with no mark.
  stream* wide = open_file_stream(*vm, p.c_str(), u"wu");
  EXPECT_TRUE(wide->put('A'));
  wide->close_and_release();
  EXPECT_EQ(file_bytes(p), std::string("A\0", 2));
}

TEST_F(StreamVmTest, FileOpensNeedThePermissionAndTheFile) {
  std::u16string p = path("stream_exists.txt");
  // Creates the file first, so that the refusals after the flag is cleared cannot come from a
  // missing file.
  open_file_stream(*vm, p.c_str(), u"w")->close_and_release();
  EXPECT_EQ(open_file_stream(*vm, path("no/such/file").c_str(), u"r"), nullptr);
  vm->flags &= ~uint32_t(vm_allow_files);
  EXPECT_EQ(open_file_stream(*vm, p.c_str(), u"r"), nullptr);
  EXPECT_EQ(open_file_stream(*vm, p.c_str(), u"w"), nullptr);
}

TEST_F(StreamVmTest, ValuesPrintThroughTheStream) {
  value inner = make_array(*vm, 2);
  array_set(*vm, inner, 0, sym("c"));
  array_set(*vm, inner, 1, sym("d"));
  // Values wait on the operand stack while the next ones are allocated. They come off in reverse,
  // so the first pop gives the String for slot 1 and the second gives the inner array for slot 2.
  vm->push(inner);
  vm->push(make_string(*vm, u"a", 1));
  value outer = make_array(*vm, 3);
  array_set(*vm, outer, 1, vm->pop());
  array_set(*vm, outer, 2, vm->pop());
  array_set(*vm, outer, 0, sym("b"));
  string_stream out;
  EXPECT_TRUE(put_value(*vm, outer, out));
  // The inner array adds no brackets of its own; its elements join the same comma list.
  EXPECT_EQ(narrow(out.text()), "b,a,c,d");

  std::u16string units = u"x\U0001F600";
  string_stream text(units.data(), int(units.size()));
  value s = text.to_string_value(*vm);
  ASSERT_TRUE(is_string(s));
  EXPECT_EQ(std::u16string(string_chars(s), size_t(string_length(s))), units);
}

std::u16string wide_address(const qvtest::loopback_server& server) {
  std::string text = server.address();
  return std::u16string(text.begin(), text.end());
}

TEST_F(StreamVmTest, SocketsReadBytesAndReportTimeOuts) {
  qvtest::loopback_server server;
  stream* s = open_socket_stream(*vm, wide_address(server).c_str(), 1, 1);
  ASSERT_NE(s, nullptr);
  server.accept_peer();
  EXPECT_FALSE(s->is_input());
  EXPECT_FALSE(s->is_output());
  EXPECT_EQ(s->name(), nullptr);

  EXPECT_TRUE(s->put_str("hi"));
  EXPECT_EQ(server.receive(2), "hi");

  EXPECT_EQ(s->get(), -2);  // nothing arrived within the time-out
  // The socket does not say it is an input, so attaching the encoder does not wait for a mark from
  // the peer.
  s->set_encoder(utf8_encoder_instance());
  server.send_text("\xC3\xA9");
  EXPECT_EQ(s->get(), 0xE9);
  server.close_peer();
  // A closed peer is the end of the stream, -1, unlike the silent but open peer above, which gave
  // -2.
  EXPECT_EQ(s->get(), -1);
  EXPECT_TRUE(s->close_and_release());
}

TEST_F(StreamVmTest, SocketOpensNeedThePermissionAndAListener) {
  qvtest::loopback_server stopped;
  // Stopping the server leaves a well-formed address with no listener, so the first error is about
  // connecting and not about the address.
  stopped.stop();
  std::u16string address = wide_address(stopped);
  std::string message;
  EXPECT_EQ(raised([&] { open_socket_stream(*vm, address.c_str(), 0, 1); }, &message), error_io);
  EXPECT_EQ(message, "IO error - exceed limit of attempts of connection to server");
  EXPECT_EQ(raised([&] { open_socket_stream(*vm, u"nowhere", 0, 1); }, &message), error_io);
  EXPECT_EQ(message, "IO error - bad _address");
  vm->flags &= ~uint32_t(vm_allow_sockets);
  // A missing permission gives null without raising, whereas a failed connection or a bad address
  // raises error_io.
  EXPECT_EQ(open_socket_stream(*vm, address.c_str(), 0, 1), nullptr);
}

}  // namespace
}  // namespace qvtest
