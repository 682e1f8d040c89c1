#include "parse/input_lines.hpp"

#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <string>
#include <vector>

namespace pelm::detail {
namespace {

using testing::FailsWith;

TEST(InputLines, LinesComeBackExactly) {
  const std::vector<String> lines = {
      u"",
      u"<a x=\"1\">\r\n",
      u"caf\u00e9 \u00ff",
      u"\u20ac and \u4e2d",
      String(5000, u'x') + u"\u0100",
      String(3'000'000, u'<'),  // longer than a block
      u"after the long one",
  };
  InputLines store;
  EXPECT_FALSE(store.HasSlots());
  for (int round = 0; round < 2; ++round) {
    for (const String& line : lines) store.AddInput(line);
  }
  ASSERT_EQ(store.Count(), 14);
  EXPECT_EQ(store.Line(0).ToString(), u"");
  for (std::size_t j = 0; j < 14; ++j) {
    EXPECT_EQ(store.Line(static_cast<std::int32_t>(j) + 1).ToString(), lines[j % lines.size()])
        << j;
  }
  EXPECT_FALSE(store.Line(3).wide);
  EXPECT_TRUE(store.Line(4).wide);
}

// Lines are narrowed in blocks of 8, 16 and 32 characters: a character that does not fit 8 bits
// at any position of a line on either side of those widths keeps the whole line wide, and the
// widest that fits keeps it narrow.
TEST(InputLines, OneCharacterAtEveryPositionOfBlockSizedLines) {
  for (const std::size_t size : {1, 7, 8, 9, 15, 16, 17, 31, 32, 33, 47, 48, 63, 64, 65, 97}) {
    for (std::size_t at = 0; at < size; ++at) {
      for (const char16_t odd : {u'\u00ff', u'\u0100', u'\uff00'}) {
        SCOPED_TRACE(std::to_string(size) + " characters, " + std::to_string(odd) + " at " +
                     std::to_string(at));
        String line(size, u'x');
        line[at] = odd;
        InputLines store;
        store.AddInput(line);
        store.AddInput(u"next");
        EXPECT_EQ(store.Line(1).wide, odd > 0xFF);
        EXPECT_EQ(store.Line(1).ToString(), line);
        EXPECT_EQ(store.Line(2).ToString(), u"next");
      }
    }
  }
}

TEST(InputLines, SlotsAndClearing) {
  InputLines store;
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { store.Line(0); }));
  store.ClearInput();
  EXPECT_EQ(store.Count(), 0);
  EXPECT_EQ(store.Line(0).size, 0u);
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { store.Line(1); }));
  store.AddInput(u"a");
  store.AddInput(u"b");
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { store.Line(3); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { store.Line(-1); }));
  store.ClearInput();
  EXPECT_EQ(store.Count(), 0);
  store.AddInput(u"c");
  EXPECT_EQ(store.Line(1).ToString(), u"c");
}

TEST(InputLines, AddInputThroughTheObject) {
  PELMXML object;
  EXPECT_EQ(object.AddInput(u"").type(), Variant::Type::Empty);
  EXPECT_EQ(object.AddInput(u"<a\n/>").type(), Variant::Type::Empty);
  object.Parse();
  // The empty line counts: two lines give three slots.
  EXPECT_EQ(object.NodeSlotCount(), 3);
  EXPECT_EQ(object.Node(1).nEndPos, 5);
}

}  // namespace
}  // namespace pelm::detail
