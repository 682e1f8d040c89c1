#include <pelmxml/error.hpp>
#include <pelmxml/text.hpp>

#include "genlib/utf8.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace pelm {
namespace {

TEST(Text, RoundTripsEveryPlane) {
  const std::string utf8 = "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80z";  // a é € 😀 z
  const String text = FromUtf8(utf8);
  EXPECT_EQ(text, (String{u'a', 0x00E9, 0x20AC, 0xD83D, 0xDE00, u'z'}));
  EXPECT_EQ(ToUtf8(text), utf8);
  EXPECT_EQ(FromUtf8(""), u"");
}

TEST(Text, MalformedUtf8IsAConversionErrorNamingTheOffset) {
  struct Case {
    const char* label;
    std::string bytes;
    const char* offset;
  };
  const Case cases[] = {
      {"stray continuation byte", "ab\x80", "offset 2"},
      {"truncated sequence", "a\xE2\x82", "offset 1"},
      {"overlong slash", "\xC0\xAF", "offset 0"},
      {"encoded surrogate", "\xED\xA0\x80", "offset 0"},
      {"past the last code point", "\xF4\x90\x80\x80", "offset 0"},
      {"bad lead byte", "\xFF", "offset 0"},
      {"lead byte followed by ASCII", "x\xC3y", "offset 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    try {
      FromUtf8(c.bytes);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.kind(), ErrorKind::Conversion);
      EXPECT_NE(std::string(e.what()).find(c.offset), std::string::npos) << e.what();
    }
  }
}

// ASCII runs are widened in blocks: every alignment of a non-ASCII character and of a fault
// against the block boundaries must give the same answer.
TEST(Text, EveryAlignmentOfAsciiRunsDecodesAlike) {
  for (std::size_t run = 0; run <= 40; ++run) {
    SCOPED_TRACE(run);
    const std::string ascii(run, 'x');
    const std::string utf8 = ascii + "\xC3\xA9" + ascii + "\xF0\x9F\x98\x80" + ascii;
    String expected = String(run, u'x') + String{0x00E9} + String(run, u'x') +
                      String{0xD83D, 0xDE00} + String(run, u'x');
    EXPECT_EQ(FromUtf8(utf8), expected);
    EXPECT_EQ(ToUtf8(expected), utf8);
    // A surrogate without its other half, at every place in a block of eight, is U+FFFD.
    const String lone = String(run, u'x') + String{0xDC00} + String(run, u'x') + String{0xD800};
    EXPECT_EQ(ToUtf8(lone), ascii + "\xEF\xBF\xBD" + ascii + "\xEF\xBF\xBD");
    const std::string offset = "offset " + std::to_string(run);
    try {
      FromUtf8(ascii + "\x80" + ascii);
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_NE(std::string(e.what()).find(offset), std::string::npos) << e.what();
    }
  }
}

// Lengths on both sides of the 8, 16 and 32 byte blocks, with one two-byte character or one
// stray byte at every position: the blocks before it, the one that holds it and the overlapping
// last block must all give the plain answer.
TEST(Text, OneNonAsciiByteAtEveryPositionOfBlockSizedTexts) {
  for (const std::size_t size : {2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 97}) {
    for (std::size_t at = 0; at + 2 <= size; ++at) {
      SCOPED_TRACE(std::to_string(size) + " bytes, non-ASCII at " + std::to_string(at));
      const std::string before(at, 'a');
      const std::string after(size - at - 2, 'z');
      EXPECT_EQ(FromUtf8(before + "\xC3\xA9" + after),
                String(at, u'a') + String{0x00E9} + String(size - at - 2, u'z'));
      try {
        FromUtf8(before + "\x80" + after + "z");
        ADD_FAILURE() << "no error";
      } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::Conversion);
        EXPECT_EQ(e.context().byteOffset, static_cast<std::int64_t>(at)) << e.what();
      }
    }
  }
}

// The narrow decoder takes what fits 8 bits and leaves all else to the general one; what it takes
// decodes as the general one decodes it, at every place against its blocks of 16.
TEST(Text, NarrowDecodingTakesOnlyEightBitCharacters) {
  const auto narrow = [](const std::string& utf8) -> std::optional<String> {
    std::string out(utf8.size() + 16, '\0');
    std::size_t written = 0;
    if (!detail::DecodeUtf8Narrow(reinterpret_cast<const unsigned char*>(utf8.data()), utf8.size(),
                                  reinterpret_cast<unsigned char*>(out.data()), written)) {
      return std::nullopt;
    }
    const auto* units = reinterpret_cast<const unsigned char*>(out.data());
    return String(units, units + written);
  };
  struct Case {
    const char* odd;
    bool taken;
  };
  const Case cases[] = {
      {"\xC2\x80", true},  {"\xC3\xBF", true},      {"\xC3\xA9\xC3\xA9", true},
      {"\xC4\x80", false}, {"\xE2\x82\xAC", false}, {"\xF0\x9F\x98\x80", false},
      {"\xC1\xBF", false}, {"\xC3", false},         {"\xC3(", false},
      {"\x80", false},     {"\xFF", false},
  };
  for (std::size_t at = 0; at <= 40; ++at) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(at) + " bytes before " + std::to_string(c.odd[0] & 0xFF));
      const std::string utf8 = std::string(at, 'a') + c.odd + std::string(40 - at, 'z');
      const std::optional<String> got = narrow(utf8);
      ASSERT_EQ(got.has_value(), c.taken);
      if (c.taken) {
        EXPECT_EQ(*got, FromUtf8(utf8));
      }
    }
  }
  EXPECT_EQ(narrow(""), String());
}

TEST(Text, UnpairedSurrogatesBecomeReplacementCharacters) {
  EXPECT_EQ(ToUtf8(String{u'a', 0xD800, u'b'}),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(ToUtf8(String{0xDC00}), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(String{0xD800}), "\xEF\xBF\xBD");
  EXPECT_EQ(ToUtf8(String{0xDC00, 0xD800}), "\xEF\xBF\xBD\xEF\xBF\xBD");
}

}  // namespace
}  // namespace pelm
