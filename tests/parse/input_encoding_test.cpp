/*
 * Feeds XML bytes in UTF-8, UTF-16, ISO-8859-1, US-ASCII and windows-1252 to InputLines and checks
 * the lines, or the error, that come out. Inputs are built as a declaration, converted text and
 * raw escapes, and the resulting store is compared by SameLines with one that PerLine fills from
 * the expected UTF-8 lines. The encoding is settled by the first bytes a store receives and holds
 * until ClearInput, so the table tests take a new store for each case. A failed call must leave
 * both the lines and the choice of encoding as they were. The file tests write a temporary file
 * and expect what the same bytes give when added from memory.
 */
#include "parse/input_lines.hpp"

#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "same_lines.hpp"
#include "support/fails_with.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace pelm::detail {
namespace {

using testing::Caught;
using testing::PerLine;
using testing::SameLines;
using namespace std::string_literals;

// UTF-8 text as UTF-16 bytes of the byte order.
std::string Utf16(std::string_view utf8, bool bigEndian) {
  std::string bytes;
  // A character outside the BMP comes as two units, and only the bytes within a unit are swapped,
  // so the high surrogate stays first in both orders. U+1F600 is D83D DE00: D8 3D DE 00
  // big-endian, 3D D8 00 DE little-endian.
  for (const char16_t unit : FromUtf8(utf8)) {
    const char high = static_cast<char>(unit >> 8);
    const char low = static_cast<char>(unit & 0xFF);
    bytes += bigEndian ? high : low;
    bytes += bigEndian ? low : high;
  }
  return bytes;
}
std::string Le(std::string_view utf8) { return Utf16(utf8, false); }
std::string Be(std::string_view utf8) { return Utf16(utf8, true); }

// The XML declaration naming the encoding, and with its line end.
std::string DeclarationLine(std::string_view name) {
  // The offsets expected below rest on this exact text: 30 characters stand before the name and 3
  // after it. With the line end, Declared("UTF-8") is 30 + 5 + 3 + 1 = 39 bytes, so the byte after
  // it has offset 39.
  return "<?xml version=\"1.0\" encoding=\"" + std::string(name) + "\"?>";
}
std::string Declared(std::string_view name) { return DeclarationLine(name) + "\n"; }

TEST(InputEncoding, EachEncodingReadsAsItsUtf8Lines) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string decl = Declared("UTF-16");
  // In ISO-8859-1 a byte is its own code point, so E9 becomes U+00E9, C3 A9 in UTF-8, and FF
  // becomes U+00FF, C3 BF. Neither byte is well-formed UTF-8 here, so a declaration that was
  // ignored would make the case fail.
  const std::string latin = "<a v=\"caf\xE9\">\xFF</a>";
  const std::string latinLines = "<a v=\"caf\xC3\xA9\">\xC3\xBF</a>";
  const Case cases[] = {
      {"UTF-16LE mark",
       "\xFF\xFE" + Le("<a>caf\xC3\xA9 \xE2\x82\xAC\r\n<b/>"),
       {"<a>caf\xC3\xA9 \xE2\x82\xAC", "<b/>"}},
      {"UTF-16BE mark, surrogate pair",
       "\xFE\xFF" + Be("<a>\xF0\x9F\x98\x80</a>\n"),
       {"<a>\xF0\x9F\x98\x80</a>"}},
      {"UTF-16LE declared without a mark", Le(decl + "<a/>"), {DeclarationLine("UTF-16"), "<a/>"}},
      {"UTF-16BE declared without a mark", Be(decl + "<a/>"), {DeclarationLine("UTF-16"), "<a/>"}},
      {"UTF-16LE without a mark naming nothing",
       Le("<?xml version=\"1.0\"?><a/>"),
       {"<?xml version=\"1.0\"?><a/>"}},
      {"16-bit form is UTF-16 whatever it names",
       Be(Declared("ISO-8859-1") + "\xC3\xA9"),
       {DeclarationLine("ISO-8859-1"), "\xC3\xA9"}},
      {"ISO-8859-1", Declared("ISO-8859-1") + latin, {DeclarationLine("ISO-8859-1"), latinLines}},
      {"latin1, lower case", Declared("latin1") + latin, {DeclarationLine("latin1"), latinLines}},
      {"L1", Declared("L1") + latin, {DeclarationLine("L1"), latinLines}},
      {"ISO_8859-1:1987",
       Declared("ISO_8859-1:1987") + latin,
       {DeclarationLine("ISO_8859-1:1987"), latinLines}},
      {"single quotes, spaces and a line end in the declaration",
       "<?xml version='1.0'\n  encoding = 'iso-ir-100' ?>" + latin,
       {"<?xml version='1.0'", "  encoding = 'iso-ir-100' ?>" + latinLines}},
      {"US-ASCII", Declared("ASCII") + "<a>~</a>", {DeclarationLine("ASCII"), "<a>~</a>"}},
      {"windows-1252",
       Declared("cp1252") + "\x80\x93q\x94\xE9\x9F",
       {DeclarationLine("cp1252"), "\xE2\x82\xAC\xE2\x80\x9Cq\xE2\x80\x9D\xC3\xA9\xC5\xB8"}},
      {"windows-1252, three bytes of UTF-8 a byte",
       Declared("windows-1252") + std::string(300, '\x80'),
       {DeclarationLine("windows-1252"),
        [] {
          std::string euros;
          // Byte 80 is the euro sign in windows-1252, so 300 input bytes grow to 900 bytes of
          // UTF-8, the largest growth a byte of that encoding has.
          for (int i = 0; i < 300; ++i) euros += "\xE2\x82\xAC";
          return euros;
        }()}},
      {"UTF8", Declared("UTF8") + "caf\xC3\xA9", {DeclarationLine("UTF8"), "caf\xC3\xA9"}},
      {"UTF-16 declared in one byte a character is UTF-8",
       decl + "caf\xC3\xA9",
       {DeclarationLine("UTF-16"), "caf\xC3\xA9"}},
      {"a mark wins over the declaration",
       "\xEF\xBB\xBF" + Declared("ISO-8859-1") + "\xC3\xA9",
       {DeclarationLine("ISO-8859-1"), "\xC3\xA9"}},
      {"an instruction is no declaration",
       "<?xml-stylesheet encoding=\"latin1\"?>\xC3\xA9",
       {"<?xml-stylesheet encoding=\"latin1\"?>\xC3\xA9"}},
      {"a declaration not at the start is none",
       " " + Declared("latin1") + "\xC3\xA9",
       {" " + DeclarationLine("latin1"), "\xC3\xA9"}},
      {"an unended value names nothing",
       "<?xml version=\"1.0\" encoding=\"latin1\n\xC3\xA9",
       {"<?xml version=\"1.0\" encoding=\"latin1", "\xC3\xA9"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InputLines store;
    store.AddInputBytes(c.bytes);
    EXPECT_TRUE(SameLines(store, PerLine(c.lines)));
  }
}

TEST(InputEncoding, MalformedBytesNameTheirEncodingOffsetAndPlace) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* detail;
    std::int64_t offset;
    std::int32_t line;
    std::int32_t position;
  };
  const Case cases[] = {
      {"UTF-8 keeps its wording", Declared("UTF-8") + "\xFF", "malformed UTF-8", 39, 3, 1},
      {"US-ASCII", Declared("US-ASCII") + "<a>\r\n<b>\xE9", "malformed US-ASCII", 50, 4, 4},
      {"windows-1252 has no 0x81", Declared("windows-1252") + "\xE9\x81", "malformed windows-1252",
       47, 3, 2},
      {"lone low surrogate", "\xFF\xFE" + Le("a\nbc") + "\x00\xDC"s, "malformed UTF-16LE", 10, 3,
       3},
      {"high surrogate before a character", "\xFE\xFF" + Be("\xF0\x9F\x98\x80") + "\xD8\x3D\x00z"s,
       "malformed UTF-16BE", 6, 2, 3},
      {"high surrogate at the end", Le("<?xml version=\"1.0\"?>") + "\x3D\xD8",
       "malformed UTF-16LE", 42, 2, 22},
      {"odd byte at the end", "\xFF\xFE" + Le("ab") + "c", "malformed UTF-16LE", 6, 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InputLines store;
    // A line already in the store shows that a failure takes back only what its own call added.
    // Being added as characters, it fixes no encoding either, as the latin1 bytes at the end of
    // the loop show.
    store.AddInput(u"before");
    const std::optional<Error> error = Caught([&] { store.AddInputBytes(c.bytes); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Conversion);
    EXPECT_EQ(error->detail(), c.detail);
    EXPECT_EQ(error->context().byteOffset, c.offset);
    EXPECT_EQ(error->context().inputLine, c.line);
    EXPECT_EQ(error->context().inputPosition, c.position);
    EXPECT_TRUE(SameLines(store, PerLine({"before"})));
    // The failed bytes fixed no encoding.
    store.AddInputBytes(Declared("latin1") + "\xE9");
    // Had the failed call left its encoding behind, a UTF-16 case would now misread these bytes,
    // and a UTF-8 one would reject the E9.
    EXPECT_TRUE(SameLines(store, PerLine({"before", DeclarationLine("latin1"), "\xC3\xA9"})));
  }
}

TEST(InputEncoding, OtherDeclaredEncodingsAreNamed) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* what;
  };
  // The place named is the first character of the encoding's name. On one line that is offset 30,
  // position 31; in 16-bit form without a mark the offset doubles to 60 and the position stays.
  // With a CR LF inside the declaration, 19 + 2 + 10 bytes stand before the name, but only 10
  // characters on its own line, hence offset 31, position 11.
  const Case cases[] = {
      {"EBCDIC", Declared("EBCDIC-US") + "<a/>",
       "Type mismatch: input line 2, position 31, byte offset 30: unsupported encoding "
       "\"EBCDIC-US\""},
      {"ISO-8859-15", "<?xml version=\"1.0\"\r\nencoding=\"ISO-8859-15\"?>",
       "Type mismatch: input line 3, position 11, byte offset 31: unsupported encoding "
       "\"ISO-8859-15\""},
      {"UTF-32 in 16-bit form", Le(Declared("UTF-32")),
       "Type mismatch: input line 2, position 31, byte offset 60: unsupported encoding \"UTF-32\""},
      {"odd characters are shown escaped", Declared("x\ty\xE9"),
       "Type mismatch: input line 2, position 31, byte offset 30: unsupported encoding "
       "\"x\\x09y\\xE9\""},
      {"empty", Declared(""),
       "Type mismatch: input line 2, position 31, byte offset 30: unsupported encoding \"\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InputLines store;
    store.AddInput(u"before");
    const std::optional<Error> error = Caught([&] { store.AddInputBytes(c.bytes); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Conversion);
    // Compares the text; EXPECT_EQ on two char pointers would compare addresses.
    EXPECT_STREQ(error->what(), c.what);
    EXPECT_TRUE(SameLines(store, PerLine({"before"})));
  }
}

// Bytes in another encoding are decoded a piece at a time: characters and lines cut by pieces,
// and a line of many pieces.
TEST(InputEncoding, LongMessagesReadAsTheirLines) {
  std::vector<std::string> lines = {DeclarationLine("latin1")};
  std::string latin = Declared("latin1");
  for (int i = 0; i < 20000; ++i) {
    lines.push_back("<a v=\"" + std::to_string(i) + "\xC3\xA9\"/>");
    latin += "<a v=\"" + std::to_string(i) + "\xE9\"/>\r\n";
  }
  // A line of a megabyte with its only non-ASCII character at the very end, so the line must be
  // joined from many pieces and still end right.
  lines.push_back(std::string(std::size_t{1} << 20, 'z') + "\xC3\xBF");
  latin += std::string(std::size_t{1} << 20, 'z') + "\xFF";
  std::string utf16 = "\xFF\xFE";
  // The first line still names latin1 here, but the mark in front decides. This form ends its
  // lines with LF, the last one too, while the latin1 bytes use CR LF and leave the last line
  // unended; both must give the same lines.
  for (const std::string& line : lines) utf16 += Le(line + "\n");
  for (const std::string& bytes : {latin, utf16}) {
    InputLines store;
    store.AddInputBytes(bytes);
    EXPECT_TRUE(SameLines(store, PerLine(lines)));
  }
}

// A message handed over in several calls is read in the encoding its first bytes fixed, until
// ClearInput; a byte order mark of that encoding at the start of a call is still dropped.
TEST(InputEncoding, FirstBytesOfTheMessageFixItsEncoding) {
  InputLines store;
  store.AddInputBytes("");  // no bytes, nothing fixed
  store.AddInputBytes(Declared("ISO-8859-1") + "<a>\xE9");
  // The second declaration is plain text by now. Its C3 A9 is read as two ISO-8859-1 characters,
  // U+00C3 and U+00A9, which are C3 83 C2 A9 in UTF-8. The call also starts a new line, although
  // the one before ended without a line end.
  store.AddInputBytes(Declared("UTF-8") + "\xC3\xA9</a>");
  EXPECT_TRUE(SameLines(store, PerLine({DeclarationLine("ISO-8859-1"), "<a>\xC3\xA9",
                                        DeclarationLine("UTF-8"), "\xC3\x83\xC2\xA9</a>"})));

  store.ClearInput();
  store.AddInputBytes("\xFF\xFE" + Le("<a>"));
  store.AddInputBytes("\xFF\xFE" + Le("\xE2\x82\xAC</a>"));
  EXPECT_TRUE(SameLines(store, PerLine({"<a>", "\xE2\x82\xAC</a>"})));
  // Three ASCII bytes would pass as UTF-8. They fail because the store still reads UTF-16LE, where
  // the third byte is half a unit.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [&] { store.AddInputBytes("odd"); }));

  store.ClearInput();
  store.AddInputBytes("caf\xC3\xA9");
  // With neither mark nor declaration the bytes read as UTF-8, so ClearInput dropped the UTF-16LE
  // of the message before.
  EXPECT_TRUE(SameLines(store, PerLine({"caf\xC3\xA9"})));
}

class EncodedFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before its path is handed out. Binary mode keeps the line ends as given, and each
    // call replaces what an earlier one wrote.
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_.string();
  }
  void TearDown() override { std::filesystem::remove(path_); }

  // The process id keeps test processes that run at the same time from sharing a file.
  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("pelmxml_encoded_file_" + std::to_string(::getpid()) + ".xml");
};

// Files are read a megabyte at a time: a surrogate pair and a CR LF cut by that boundary, at
// each place of a line of 14 units, and lines longer than a piece.
TEST_F(EncodedFile, ReadsAsTheBytesWouldBeAdded) {
  const std::size_t piece = std::size_t{1} << 20;
  // The repeated line is 14 units, 28 bytes, and each shift moves it by 2 bytes, so over the 14
  // rounds the boundary falls at each unit of the line. It splits the CR LF when the repeated
  // lines end 2 bytes past the piece, and the surrogate pair when they end 14 bytes past it.
  for (std::size_t shift = 0; shift < 14; ++shift) {
    SCOPED_TRACE(shift);
    std::string bytes = "\xFE\xFF" + Be(std::string(shift, 'a') + "<a>\r\n");
    while (bytes.size() < piece - 8) bytes += Be("<b x=\"\xF0\x9F\x98\x80\xE2\x82\xAC\"/>\r\n");
    // One unit for each byte of a piece makes this line two megabytes long, so it covers at least
    // one piece whole.
    bytes += Be(std::string(piece, 'z') + "\xC3\xA9\n</a>");
    InputLines expected;
    expected.AddInputBytes(bytes);
    InputLines store;
    store.AddInputFile(Write(bytes));
    EXPECT_TRUE(SameLines(store, expected));
    // Guards against a comparison of two nearly empty stores: a megabyte of 28-byte lines gives
    // about 37,400.
    EXPECT_GT(store.Count(), 30000);
  }
  const std::string latin = Declared("latin1") + std::string(3 * piece, '\xE9') + "\n<a/>";
  InputLines expected;
  expected.AddInputBytes(latin);
  InputLines store;
  store.AddInputFile(Write(latin));
  EXPECT_TRUE(SameLines(store, expected));
  // The declaration, the line of three megabytes and the last element.
  EXPECT_EQ(store.Count(), 3);
}

TEST_F(EncodedFile, MalformedPastTheFirstPieceNamesItsOffsetInTheFile) {
  const std::size_t piece = std::size_t{1} << 20;
  const std::string bytes =
      "\xFF\xFE" + Le(std::string(piece / 2 + 10, 'x') + "\nab") + "\x00\xDC"s;
  InputLines store;
  const std::optional<Error> error = Caught([&] { store.AddInputFile(Write(bytes)); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->detail(), "malformed UTF-16LE");
  EXPECT_EQ(error->context().byteOffset, static_cast<std::int64_t>(2 + piece + 20 + 6));
  EXPECT_EQ(error->context().inputLine, 2);
  EXPECT_EQ(error->context().inputPosition, 3);
  // The x's of the first piece were read before the error turned up, yet the store must look as if
  // nothing had ever been added.
  EXPECT_FALSE(store.HasSlots());
}

}  // namespace
}  // namespace pelm::detail
