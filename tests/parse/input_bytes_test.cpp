#include "parse/input_lines.hpp"

#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "message_generator.hpp"
#include "same_lines.hpp"
#include "support/fails_with.hpp"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace pelm::detail {
namespace {

using testing::Caught;
using testing::FailsWith;
using testing::PerLine;
using testing::SameLines;

// The line end also follows the last line; tests that want an unended last line cut it off.
std::string Joined(const std::vector<std::string>& lines, std::string_view end) {
  std::string text;
  for (const std::string& line : lines) text += line + std::string(end);
  return text;
}

TEST(InputBytes, GeneratedMessagesEqualTheirLinesAddedOneByOne) {
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const std::vector<std::string> lines = testing::MessageGenerator(seed).Message();
    const InputLines expected = PerLine(lines);
    for (const std::string_view end : {"\n", "\r\n"}) {
      std::string text = Joined(lines, end);
      InputLines store;
      store.AddInputBytes(text);
      EXPECT_TRUE(SameLines(store, expected));
      text.resize(text.size() - end.size());  // no line end after the last line
      InputLines unended;
      unended.AddInputBytes(text);
      EXPECT_TRUE(SameLines(unended, expected));
    }
  }
}

TEST(InputBytes, OddInputs) {
  struct Case {
    const char* label;
    std::string bytes;
    std::vector<std::string> lines;
  };
  const std::string bom = "\xEF\xBB\xBF";
  const Case cases[] = {
      {"empty input", "", {}},
      {"one line end", "\n", {""}},
      {"final line end adds no line", "a\n", {"a"}},
      {"blank line before the end", "a\n\n", {"a", ""}},
      {"CR LF", "a\r\nb\r\n", {"a", "b"}},
      {"lone CR stays", "a\rb\n", {"a\rb"}},
      {"CR at the very end stays", "a\r", {"a\r"}},
      {"CR alone", "\r", {"\r"}},
      {"CR CR LF keeps both", "a\r\r\n", {"a\r\r"}},
      {"CR CR CR LF keeps all three", "a\r\r\r\nb", {"a\r\r\r", "b"}},
      {"CR LF after an LF", "a\n\r\nb", {"a", "", "b"}},
      {"LF CR", "a\n\rb", {"a", "\rb"}},
      {"BOM only", bom, {}},
      {"BOM and a line end", bom + "\n", {""}},
      {"BOM before text", bom + "<a/>", {"<a/>"}},
      {"second BOM is text", bom + bom + "x", {"\xEF\xBB\xBFx"}},
      {"BOM after the start is text", "x\n" + bom, {"x", bom}},
      {"non-BMP", "\xF0\x9D\x84\x9E<a>\xF0\x9F\x98\x80\n", {"\xF0\x9D\x84\x9E<a>\xF0\x9F\x98\x80"}},
      {"8-bit characters stay narrow", "caf\xC3\xA9\n\xC3\xBF", {"caf\xC3\xA9", "\xC3\xBF"}},
      {"16-bit characters", "\xE2\x82\xAC\r\n\xE4\xB8\xAD", {"\xE2\x82\xAC", "\xE4\xB8\xAD"}},
      {"NUL is a character", std::string("a\0b", 3), {std::string("a\0b", 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InputLines store;
    store.AddInputBytes(c.bytes);
    EXPECT_TRUE(SameLines(store, PerLine(c.lines)));
  }
}

// Line ends are found a chunk of 64 bytes at a time: CR LF split over two chunks, and a line
// end or a non-ASCII character at every place of lines around one and two chunks.
TEST(InputBytes, LineEndsAndCharactersAtEveryPlace) {
  for (std::size_t size = 0; size <= 140; size += size < 70 || size >= 124 ? 1 : 54) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const char* odd : {"\r", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E"}) {
        SCOPED_TRACE(std::to_string(size) + " bytes, odd at " + std::to_string(at));
        std::string line(size, 'x');
        line.replace(at, 1, odd);
        const std::vector<std::string> lines = {line, "y", line};
        for (const std::string_view end : {"\n", "\r\n"}) {
          if (line.ends_with('\r') && end == "\n") continue;  // that is a CR LF
          // after a CR, the CR of a CR LF stays in the line
          const std::string kept = line.ends_with('\r') ? line + "\r" : line;
          InputLines store;
          store.AddInputBytes(Joined(lines, end));
          EXPECT_TRUE(SameLines(store, PerLine({kept, "y", kept})));
        }
      }
    }
  }
}

// ASCII lines are stored as places in copies of their runs: runs of many kilobytes, runs broken by
// lines that are not ASCII, and lines longer than the largest block of the store.
TEST(InputBytes, LongRunsAndLongLinesEqualTheirLinesAddedOneByOne) {
  std::mt19937 random(11);
  std::vector<std::string> lines;
  std::size_t total = 0;
  while (total < (std::size_t{6} << 20)) {
    // One line in a thousand is over 3 MiB, and two of them already reach the 6 MiB total. Kinds 1
    // to 29 get a character that needs 16 bits and kinds 30 to 59 one that fits in 8, so both
    // break the ASCII runs.
    const unsigned kind = random() % 1000;
    std::string line;
    if (kind == 0) {
      line = std::string((std::size_t{3} << 20) + random() % 100, 'w');
    } else {
      line = std::string(random() % 200, static_cast<char>('a' + random() % 26));
      if (kind < 30 && !line.empty()) line.replace(random() % line.size(), 1, "\xE2\x82\xAC");
      if (kind >= 30 && kind < 60) line += "\xC3\xA9";
    }
    // The extra byte is the LF that Joined writes after each line.
    total += line.size() + 1;
    lines.push_back(std::move(line));
  }
  InputLines store;
  store.AddInputBytes(Joined(lines, "\n"));
  EXPECT_TRUE(SameLines(store, PerLine(lines)));
}

// A CR that ends a stored line is one line end with it, as AddInput's callers hand lines read
// up to an LF; the lone CR before a CR LF received as bytes is a line end of its own, as in XML.
TEST(InputBytes, LoneCrBeforeCrLfIsALineEndOfItsOwn) {
  PELMXML bytes;
  bytes.AddInputBytes("<a v=\"x\r\r\ny\">p\r\r\nq</a>\r\n");
  bytes.Parse();
  EXPECT_EQ(bytes.NodeValue(0, 0, 1, u"a", u"v"), u"x  y");
  EXPECT_EQ(bytes.NodeText(1), u"p\n\nq");

  PELMXML lines;
  for (const char16_t* line : {u"<a v=\"x\r", u"y\">p\r", u"q</a>"}) lines.AddInput(line);
  lines.Parse();
  EXPECT_EQ(lines.NodeValue(0, 0, 1, u"a", u"v"), u"x y");
  EXPECT_EQ(lines.NodeText(1), u"p\nq");

  // A terminator split by a CR LF ends nothing.
  PELMXML comment;
  comment.AddInputBytes("<a><!-- -\r\n-> --></a>");
  comment.Parse();
  EXPECT_EQ(comment.NodeCount(), 2);
  EXPECT_EQ(comment.Node(2).nEndPos, 6);
  EXPECT_EQ(comment.NodeText(1), u"");
}

TEST(InputBytes, MalformedUtf8NamesWhereAndAddsNothing) {
  struct Case {
    const char* label;
    std::string bytes;
    // Counted in bytes from the start of the bytes passed in, beginning at 0 and including a byte
    // order mark.
    std::int64_t offset;
    // Counted from 1 over the whole store, so the line "before" makes the first new line number 2.
    std::int32_t line;
    // Counted from 1 in UTF-16 units: a character outside the basic plane takes two, so the bad
    // byte right after one stands at position 3 although its offset is 4.
    std::int32_t position;
  };
  // For the row with the byte order mark, the offset is 3 + 4 + 2 = 9: the mark, "ok" with its CR
  // LF, and the two bytes of the accented letter. The line is 3, after "before" and "ok", and the
  // position is 2.
  const Case cases[] = {
      {"continuation byte first", "ok\n\x80", 3, 3, 1},
      {"sequence cut by the line end", "ab\xC3\nx", 2, 2, 3},
      {"sequence cut by the end", "\xE2\x82", 0, 2, 1},
      {"overlong", "<a>\xC0\xAF", 3, 2, 4},
      {"encoded surrogate", "\xED\xA0\x80", 0, 2, 1},
      {"past the last code point", "\xF4\x90\x80\x80", 0, 2, 1},
      {"after a non-BMP character", "\xF0\x9D\x84\x9E\xFF", 4, 2, 3},
      {"offset counts the BOM", "\xEF\xBB\xBFok\r\n\xC3\xA9\xFE", 9, 3, 2},
      {"on a later line", std::string(40, 'x') + "\n" + std::string(40, 'y') + "\n\xFF", 82, 4, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    InputLines store;
    store.AddInput(u"before");
    const std::optional<Error> error = Caught([&] { store.AddInputBytes(c.bytes); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ErrorKind::Conversion);
    EXPECT_EQ(error->context().byteOffset, c.offset);
    EXPECT_EQ(error->context().inputLine, c.line);
    EXPECT_EQ(error->context().inputPosition, c.position);
    // Lines that were valid before the bad byte must be gone too, not only the line that holds it.
    EXPECT_TRUE(SameLines(store, PerLine({"before"})));
    // The store goes on from where it was.
    store.AddInputBytes("after\n");
    EXPECT_TRUE(SameLines(store, PerLine({"before", "after"})));
  }
}

TEST(InputBytes, FailureAfterManyLinesLeavesTheStoreAsItWas) {
  // Enough lines to fill several blocks of the store and of its line table.
  std::vector<std::string> lines;
  for (int i = 0; i < 20000; ++i) lines.push_back("<Item N=\"" + std::to_string(i) + "\"/>");
  InputLines store;
  store.AddInputBytes("first\n");
  // The byte C3 opens a two-byte sequence but "(" cannot continue it, so the failure comes only
  // after 20000 good lines have been taken in.
  EXPECT_TRUE(FailsWith(ErrorKind::Conversion,
                        [&] { store.AddInputBytes(Joined(lines, "\n") + "\xC3(\n"); }));
  EXPECT_TRUE(SameLines(store, PerLine({"first"})));
  // Adding the same lines again shows that the undone blocks and line table can be filled once
  // more.
  store.AddInputBytes(Joined(lines, "\n"));
  lines.insert(lines.begin(), "first");
  EXPECT_TRUE(SameLines(store, PerLine(lines)));

  InputLines fresh;
  EXPECT_TRUE(FailsWith(ErrorKind::Conversion, [&] { fresh.AddInputBytes("a\n\xFF"); }));
  // A store that had nothing before the failure must also go back to having no slots, not to an
  // empty set of them.
  EXPECT_FALSE(fresh.HasSlots());
}

TEST(InputBytes, OneStoreClearedBetweenMessagesHoldsEachAsAFreshOne) {
  // Sizes up and down, so that the room ClearInput keeps is sometimes too small, and failures
  // and line-by-line adds right after it.
  std::vector<std::string> many;
  for (int i = 0; i < 700; ++i) many.push_back("<Item N=\"" + std::to_string(i) + "\"/>");
  const std::vector<std::string> generated = testing::MessageGenerator(7).Message();
  const std::vector<std::string> small = {"<a>", "\xC3\xA9t\xC3\xA9", "</a>"};
  const std::vector<std::string>* const messages[] = {&small, &generated, &small, &many, &generated,
                                                      &small, &small,     &many,  &many};
  InputLines store;
  for (const std::vector<std::string>* lines : messages) {
    store.ClearInput();
    EXPECT_TRUE(FailsWith(ErrorKind::Conversion, [&] { store.AddInputBytes("x\n\xFF"); }));
    store.AddInputBytes(Joined(*lines, "\r\n"));
    EXPECT_TRUE(SameLines(store, PerLine(*lines)));
    store.ClearInput();
    for (const std::string& line : *lines) store.AddInput(FromUtf8(line));
    store.AddInputBytes("end\n");
    std::vector<std::string> ended = *lines;
    ended.push_back("end");
    EXPECT_TRUE(SameLines(store, PerLine(ended)));
  }
}

// Gives each test one temporary file, written on demand and removed afterwards.
class InputFile : public ::testing::Test {
 protected:
  std::string Write(const std::string& bytes) {
    // The stream is a temporary, so it is closed and its bytes are in the file before the path is
    // returned. Binary mode keeps CR LF as written.
    std::ofstream(path_, std::ios::binary) << bytes;
    return path_.string();
  }
  // A test that wrote no file is fine here: remove just returns false for a path that does not
  // exist.
  void TearDown() override { std::filesystem::remove(path_); }

  // The process number keeps test processes that run at the same time from sharing a file.
  std::filesystem::path path_ = std::filesystem::temp_directory_path() /
                                ("pelmxml_input_file_" + std::to_string(::getpid()) + ".xml");
};

TEST_F(InputFile, ReadsAsTheBytesWouldBeAdded) {
  // The file is read a megabyte at a time: lines across that boundary, a CR LF split by it, and a
  // line longer than a piece.
  const std::size_t piece = std::size_t{1} << 20;
  std::string bytes = "\xEF\xBB\xBF<a>\r\n";
  while (bytes.size() < piece - 1) bytes += "<b x=\"caf\xC3\xA9\"/>\r\n";
  bytes.resize(piece - 1);
  // The run of z covers more than two whole pieces, so one line has to be put together from
  // several reads.
  bytes += "\r\n" + std::string(3 * piece, 'z') + "\xE2\x82\xAC\n<c/>";
  InputLines expected;
  expected.AddInputBytes(bytes);
  InputLines store;
  store.AddInputFile(Write(bytes));
  EXPECT_TRUE(SameLines(store, expected));
  EXPECT_GT(store.Count(), 40000);

  InputLines empty;
  empty.AddInputFile(Write(""));
  EXPECT_EQ(empty.Count(), 0);
}

TEST_F(InputFile, MalformedPastTheFirstPieceNamesItsOffsetInTheFile) {
  const std::size_t piece = std::size_t{1} << 20;
  const std::string bytes = std::string(piece + 10, 'x') + "\n12\xFF";
  InputLines store;
  const std::optional<Error> error = Caught([&] { store.AddInputFile(Write(bytes)); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ErrorKind::Conversion);
  // The piece and ten more x, the LF and "12" come before the bad byte: piece + 10 + 1 + 2 = piece
  // + 13. An offset counted within the second piece would be 13.
  EXPECT_EQ(error->context().byteOffset, static_cast<std::int64_t>(piece + 13));
  EXPECT_EQ(error->context().inputLine, 2);
  EXPECT_FALSE(store.HasSlots());
}

// The path and the system's error number come with the error, for a caller to tell a missing
// file from another failure.
TEST_F(InputFile, FileThatCannotBeReadIsAnInvalidArgumentNamingThePath) {
  InputLines store;
  store.AddInput(u"kept");
  const std::string absent = path_.string() + ".no";
  const std::optional<Error> missing = Caught([&] { store.AddInputFile(absent); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->kind(), ErrorKind::InvalidArgument);
  EXPECT_EQ(missing->detail(), "cannot open: No such file or directory");
  EXPECT_EQ(missing->context().file, absent);
  EXPECT_EQ(missing->context().systemError, ENOENT);
  EXPECT_EQ(std::string(missing->what()), "Invalid procedure call or argument: file \"" + absent +
                                              "\": cannot open: No such file or directory");
  const std::string folder = std::filesystem::temp_directory_path().string();
  const std::optional<Error> directory = Caught([&] { store.AddInputFile(folder); });
  ASSERT_TRUE(directory);
  EXPECT_EQ(directory->kind(), ErrorKind::InvalidArgument);
  EXPECT_EQ(directory->detail(), "cannot read: Is a directory");
  EXPECT_EQ(directory->context().file, folder);
  EXPECT_EQ(directory->context().systemError, EISDIR);
  EXPECT_TRUE(SameLines(store, PerLine({"kept"})));
}

TEST_F(InputFile, StreamIsReadFromWhereItStands) {
  // What a program before read of it is not part of the message; a byte order mark where it
  // stands is dropped as at the start of a file.
  const std::string rest = "\xEF\xBB\xBF<a>\r\n<b/>\n</a>";
  std::FILE* stream = std::fopen(Write("skipped line\n" + rest).c_str(), "rb");
  ASSERT_NE(stream, nullptr);
  char skipped[32];
  // Reading one line fills the stream's buffer well past that line, so the rest has to be read
  // through the same stream and not from its file descriptor.
  ASSERT_NE(std::fgets(skipped, sizeof skipped, stream), nullptr);
  InputLines store;
  store.AddInputStream(stream);
  // The stream stays the caller's: it must still be open after the call, and it is closed here.
  std::fclose(stream);
  InputLines expected;
  expected.AddInputBytes(rest);
  EXPECT_TRUE(SameLines(store, expected));
  EXPECT_EQ(store.Count(), 3);
}

}  // namespace
}  // namespace pelm::detail
