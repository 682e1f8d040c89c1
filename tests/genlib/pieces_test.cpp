/*
 * Checks the procedures that count, read, replace and remove the delimited pieces of a text, and
 * the one that quotes a text. Tables of worked rows fix the edge cases, and a plain reference scan
 * then gives the expected results for 20000 random texts. Compile-time assertions settle which
 * text types are accepted and what they return, and the last test repeats sample calls in UTF-8.
 */
#include <pelmxml/genlib.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>

namespace pelm::GenLib {
namespace {

// A row's label: the text, the delimiter and the piece number.
std::string Label(std::u16string_view text, std::u16string_view delim, int piece = 0) {
  // Brackets make empty texts and delimiters visible in a failure message.
  return "[" + ToUtf8(text) + "] [" + ToUtf8(delim) + "] " + std::to_string(piece);
}

// A row of a table for a procedure that reads or removes one piece.
struct PieceRow {
  const char16_t* text;
  const char16_t* delim;
  std::int16_t piece;
  const char16_t* result;
};

TEST(PieceCount, CountsOneMoreThanTheDelimiters) {
  // An empty text has 0 pieces, not 1. Matches are taken from the left without overlap: "aaaa"
  // holds "aa" at 0 and 2, which makes three empty pieces, and "a:::b" splits into "a" and ":b".
  // Case matters, so "a" does not divide "A.b".
  const struct {
    const char16_t* text;
    const char16_t* delim;
    std::int16_t count;
  } rows[] = {
      {u"", u".", 0},    {u"a", u".", 1},     {u"a.b.c", u".", 3},    {u"a.", u".", 2},
      {u".", u".", 2},   {u"..", u".", 3},    {u"a::b::c", u"::", 3}, {u"a:::b", u"::", 2},
      {u"A.b", u"a", 1}, {u"aaaa", u"aa", 3},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Label(row.text, row.delim));
    EXPECT_EQ(PieceCount(row.text, row.delim), row.count);
  }
}

TEST(PieceCount, FailsOnlyPastTheLargestCount) {
  // 32766 delimiters make 32767 pieces, the largest 16-bit count; one more overflows. The 80000
  // colons below hold 40000 delimiters, so 40001 pieces.
  const String delims(32766, u'.');
  EXPECT_EQ(PieceCount(delims, u"."), 32767);
  EXPECT_EQ(PieceCount(u"x" + delims + u"y", u"."), 32767);
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { PieceCount(delims + u".", u"."); }));
  EXPECT_TRUE(
      testing::FailsWith(ErrorKind::Overflow, [&] { PieceCount(String(2 * 40000, u':'), u"::"); }));
}

TEST(GetPiece, ReadsPiecesAndEmptyForMissingOnes) {
  // An empty result can mean an empty piece or a missing one: "a..b" has an empty piece 2, "a.b.c"
  // has no piece 4. Zero and negative numbers read as missing and do not fail.
  const PieceRow rows[] = {
      {u"a.b.c", u".", 1, u"a"},   {u"a.b.c", u".", 3, u"c"},     {u"a.b.c", u".", 4, u""},
      {u"a.b.c", u".", 0, u""},    {u"a.b.c", u".", -1, u""},     {u"", u".", 1, u""},
      {u"a..b", u".", 2, u""},     {u"a..b", u".", 3, u"b"},      {u"a.", u".", 2, u""},
      {u"a:::b", u"::", 2, u":b"}, {u"a.b.c", u".", -32768, u""}, {u"a|b", u"|", 32767, u""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Label(row.text, row.delim, row.piece));
    EXPECT_EQ(GetPiece(row.text, row.delim, row.piece), row.result);
  }
}

TEST(GetPiece, ReachesTheLastOfTheLargestNumberOfPieces) {
  const String text = String(32766, u'.') + u"last";
  EXPECT_EQ(GetPiece(text, u".", 32767), u"last");
  EXPECT_EQ(GetPiece(text, u".", 32766), u"");
}

TEST(SetPiece, ReplacesOrAppendsThePiece) {
  // A missing piece is reached by appending delimiters: piece 5 of "a.b.c" needs 5 - 3 = 2 of
  // them, giving "a.b.c..X". Here an empty text counts as one empty piece, so piece 3 needs two as
  // well. Numbers below 1 leave the text alone.
  const struct {
    const char16_t* text;
    const char16_t* delim;
    std::int16_t piece;
    const char16_t* newPiece;
    const char16_t* result;
  } rows[] = {
      {u"a.b.c", u".", 1, u"X", u"X.b.c"},
      {u"a.b.c", u".", 2, u"X", u"a.X.c"},
      {u"a.b.c", u".", 3, u"X", u"a.b.X"},
      {u"a.b.c", u".", 4, u"X", u"a.b.c.X"},
      {u"a.b.c", u".", 5, u"X", u"a.b.c..X"},
      {u"a.b.c", u".", 0, u"X", u"a.b.c"},
      {u"", u".", 1, u"X", u"X"},
      {u"", u".", 3, u"X", u"..X"},
      {u"a.b.c", u".", 2, u"", u"a..c"},
      {u"a.b", u".", 2, u"", u"a."},
      {u"a::b", u"::", 4, u"X", u"a::b::::X"},
      {u"a.b.c", u".", -5, u"X", u"a.b.c"},
      {u"a.", u".", 2, u"X", u"a.X"},
      {u"1.7", u".", 2, u"12", u"1.12"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Label(row.text, row.delim, row.piece) + " " + ToUtf8(row.newPiece));
    EXPECT_EQ(SetPiece(row.text, row.delim, row.piece, row.newPiece), row.result);
  }
}

TEST(SetPiece, FillsUpToTheLargestPieceNumberWithoutFailing) {
  // Piece 32767 of an empty text needs 32766 delimiters before it, which keeps the result just
  // within what PieceCount can return.
  const String result = SetPiece(u"", u"|", 32767, u"X");
  EXPECT_EQ(result, String(32766, u'|') + u"X");
  EXPECT_EQ(PieceCount(result, u"|"), 32767);
  EXPECT_EQ(GetPiece(result, u"|", 32767), u"X");
}

TEST(RemovePiece, DropsThePieceWithItsDelimiter) {
  // After a removal one delimiter left at the end goes too: "a.." without piece 2 is "a.", which
  // becomes "a". A piece number that does not exist changes nothing.
  const PieceRow rows[] = {
      {u"a.b.c", u".", 1, u"b.c"},
      {u"a.b.c", u".", 2, u"a.c"},
      {u"a.b.c", u".", 3, u"a.b"},
      {u"a.b.c", u".", 4, u"a.b.c"},
      {u"a.b.c", u".", 0, u"a.b.c"},
      {u"a", u".", 1, u""},
      {u"", u".", 1, u""},
      {u".a", u".", 1, u"a"},
      {u"a..b", u".", 2, u"a.b"},
      {u"a.b.", u".", 3, u"a.b"},
      {u"a.b.", u".", 1, u"b"},
      {u"a::b::c", u"::", 3, u"a::b"},
      {u"a.b.c", u".", -1, u"a.b.c"},
      {u"a..", u".", 2, u"a"},
      {u"a.b..", u".", 1, u"b."},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(Label(row.text, row.delim));
    EXPECT_EQ(RemovePiece(row.text, row.delim, row.piece), row.result);
  }
}

// No caller passes an empty delimiter; such a text is one piece that cannot be divided.
TEST(Pieces, EmptyDelimiterLeavesTheTextWhole) {
  EXPECT_EQ(PieceCount(u"", u""), 0);
  EXPECT_EQ(PieceCount(u"a.b", u""), 1);
  EXPECT_EQ(GetPiece(u"a.b", u"", 1), u"a.b");
  EXPECT_EQ(GetPiece(u"a.b", u"", 2), u"");
  EXPECT_EQ(GetPiece(u"a.b", u"", 0), u"");
  EXPECT_EQ(SetPiece(u"a.b", u"", 1, u"X"), u"X");
  EXPECT_EQ(SetPiece(u"", u"", 1, u"X"), u"X");
  // Appending an empty delimiter cannot create a second piece, so nothing is set, unlike piece 4
  // of "a.b.c" above.
  EXPECT_EQ(SetPiece(u"a.b", u"", 2, u"X"), u"a.b");
  EXPECT_EQ(SetPiece(u"a.b", u"", 0, u"X"), u"a.b");
  EXPECT_EQ(RemovePiece(u"a.b", u"", 1), u"");
  EXPECT_EQ(RemovePiece(u"a.b", u"", 2), u"a.b");
  EXPECT_EQ(RemovePiece(u"a.b", u"", -1), u"a.b");
}

// The piece scan as stated: over the text with one delimiter appended, searched left to right.
// The procedures never build that text; this reference does, to check them against it.
struct ReferenceScan {
  // The piece spans start up to but not including end. When it is not found, count holds the total
  // number of pieces in the scan.
  bool found = false;
  std::size_t start = 0, end = 0;
  int count = 0;
};

// The delimiter must not be empty: find would then match at s again and the scan would not
// advance.
ReferenceScan Reference(const String& text, const String& delim, int piece) {
  const String work = text + delim;
  ReferenceScan scan;
  for (std::size_t s = 0;;) {
    const std::size_t p = work.find(delim, s);
    if (p == String::npos) return scan;
    // The count starts at 1, so piece 0 matches nothing and the scan runs to its end.
    if (++scan.count == piece) {
      scan.found = true, scan.start = s, scan.end = p;
      return scan;
    }
    s = p + delim.size();
  }
}

// Multi-character delimiters can start inside the text and end in the appended delimiter
// ("a:" with "::" closes its one piece after "a"); random texts over a small alphabet hit this.
TEST(Pieces, AgreeWithTheScanOverTheTextWithTheDelimiterAppended) {
  // The searched text is "a:::", where "::" first matches at 1 and so ends piece 1 after "a".
  // Setting the piece keeps the ":" from position 1 on, which gives "X:".
  EXPECT_EQ(GetPiece(u"a:", u"::", 1), u"a");
  EXPECT_EQ(SetPiece(u"a:", u"::", 1, u"X"), u"X:");
  EXPECT_EQ(RemovePiece(u"a:", u"::", 1), u"");

  // The fixed seed repeats the same rounds on each run, so a failure can be reproduced.
  std::mt19937 random(12345);
  const String alphabet = u"a:.";
  const String delims[] = {u".", u":", u"::", u":.:", u"..", u"a:a", u":::"};
  for (int round = 0; round < 20000; ++round) {
    String text(random() % 9, u' ');
    for (auto& ch : text) ch = alphabet[random() % alphabet.size()];
    const String& delim = delims[random() % std::size(delims)];
    const int piece = static_cast<int>(random() % 7);
    SCOPED_TRACE(Label(text, delim, piece));

    const ReferenceScan ref = Reference(text, delim, piece);
    const auto n = static_cast<std::int16_t>(piece);
    String get, set, remove = text;
    if (piece > 0 && ref.found) {
      get = text.substr(ref.start, ref.end - ref.start);
      set = text.substr(0, ref.start) + u"N" + text.substr(ref.end);
      // The delimiter may reach past the end of the text, as in "a:" with "::", where 1 + 2
      // exceeds 2; substr would throw from there, so the rest is taken as empty.
      remove = text.substr(0, ref.start) +
               (ref.end + delim.size() < text.size() ? text.substr(ref.end + delim.size()) : u"");
      if (remove.ends_with(delim)) remove.resize(remove.size() - delim.size());
    } else if (piece > 0) {
      set = text;
      // With three pieces counted and piece 5 wanted, this adds two delimiters before the new
      // piece.
      for (int i = ref.count; i < piece; ++i) set += delim;
      set += u"N";
    } else {
      set = text;
    }
    EXPECT_EQ(GetPiece(text, delim, n), get);
    EXPECT_EQ(SetPiece(text, delim, n, u"N"), set);
    EXPECT_EQ(RemovePiece(text, delim, n), remove);
    if (!text.empty()) {
      // An empty text is left out because the scan finds one piece in it while PieceCount gives 0.
      // Texts of at most 8 characters cannot reach piece 1000, so count is the full total.
      EXPECT_EQ(PieceCount(text, delim), Reference(text, delim, 1000).count);
    }
  }
}

TEST(Quoted, WrapsTheTextInDoubleQuotesAsItIs) {
  // Quotes inside the text are neither doubled nor escaped.
  const struct {
    const char16_t* text;
    const char16_t* result;
  } rows[] = {
      {u"1.0", u"\"1.0\""},
      {u"", u"\"\""},
      {u"say \"hi\"", u"\"say \"hi\"\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(ToUtf8(row.text));
    EXPECT_EQ(Quoted(row.text), row.result);
  }
  EXPECT_EQ(Quoted(u"1.0").size(), 5u);
}

// Each procedure takes its texts all 16-bit or all UTF-8 and gives its text in the same form;
// nothing else converts to either.
template <class Text>
concept Pieces = requires(Text t, std::int16_t n) {
  PieceCount(t, t);
  GetPiece(t, t, n);
  SetPiece(t, t, n, t);
  RemovePiece(t, t, n);
  Quoted(t);
};
template <class Text, class Result>
concept PiecesGive = requires(Text t, std::int16_t n) {
  { GetPiece(t, t, n) } -> std::same_as<Result>;
  { SetPiece(t, t, n, t) } -> std::same_as<Result>;
  { RemovePiece(t, t, n) } -> std::same_as<Result>;
  { Quoted(t) } -> std::same_as<Result>;
};
static_assert(PiecesGive<const char (&)[2], std::string> && PiecesGive<std::string, std::string> &&
              PiecesGive<std::string_view, std::string>);
static_assert(PiecesGive<const char16_t (&)[2], String> && PiecesGive<String, String> &&
              PiecesGive<std::u16string_view, String>);
// Pieces holds when all five calls compile, so its negation shows that at least one of them
// refuses the type.
static_assert(!Pieces<int> && !Pieces<std::nullptr_t> && !Pieces<const char8_t (&)[2]>);
template <class Text, class Delim>
concept Splits = requires(Text t, Delim d) {
  GetPiece(t, d, std::int16_t{1});
};
// A UTF-8 text with a 16-bit delimiter must not compile.
static_assert(!Splits<const char (&)[2], const char16_t (&)[2]>);

TEST(Pieces, Utf8FormsAnswerAsThe16BitForms) {
  EXPECT_EQ(PieceCount("Grüße.😀.", "."), 3);
  EXPECT_EQ(GetPiece("Grüße|😀|c", "|", 2), "😀");
  // "a→b" has two pieces, so piece 4 needs two more arrows; the delimiter is matched whole
  // although it takes several bytes.
  EXPECT_EQ(SetPiece("a→b", "→", 4, "ä"), "a→b→→ä");
  EXPECT_EQ(RemovePiece("a.b.c", ".", 3), "a.b");
  EXPECT_EQ(Quoted("ü"), "\"ü\"");
  EXPECT_TRUE(
      testing::FailsWith(ErrorKind::Overflow, [] { PieceCount(std::string(32767, '.'), "."); }));
  // The byte 0xFF cannot occur in UTF-8. The error names the parameter that held it and the offset
  // of the byte, counted from 0.
  const auto error = testing::Caught([] { GetPiece("a.b", "\xFF", 1); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ErrorKind::Conversion);
  EXPECT_EQ(error->context().argument, "cDelim");
  EXPECT_EQ(error->context().byteOffset, 0);
}

}  // namespace
}  // namespace pelm::GenLib
