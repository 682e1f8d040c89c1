// The edges that users reach with large or deep messages: the 16-bit depth limit, lines and
// positions past 32767, long lines, and a node table that grows far past its first capacity.
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/number.hpp"

#include <string>

namespace pelm {
namespace {

using testing::FailsWith;
using testing::Number;

String Repeat(std::u16string_view text, std::size_t times) {
  String out;
  out.reserve(text.size() * times);
  for (std::size_t i = 0; i < times; ++i) out += text;
  return out;
}

TEST(Limits, NestingReachesTheDepthLimitAndFailsOneLevelBeyond) {
  PELMXML object;
  object.AddInput(Repeat(u"<a>", 32767));
  object.AddInput(Repeat(u"</a>", 32767));
  object.Parse();
  ASSERT_EQ(object.NodeCount(), 32767);
  const NodeEntry deepest = object.Node(32767);
  EXPECT_EQ(deepest.nLevel, 32767);
  EXPECT_EQ(deepest.cPath, Repeat(u"a.", 32766) + u"a");
  EXPECT_EQ(deepest.nLastNode, 32767);
  EXPECT_EQ(object.Node(1).nLastNode, 32767);
  EXPECT_EQ(object.Node(1).nEndLine, 2);
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"*a.a", u""), 2);
  EXPECT_EQ(object.GetNodePointer(32767, 0, 1, u"*a", u""), 32767);
  // Its path is too long to be searched for.
  EXPECT_TRUE(
      FailsWith(ErrorKind::Overflow, [&] { object.GetNodePointer(0, 0, 1, deepest.cPath, u""); }));

  // One more open element: the nodes recorded until then stay, and the object carries on.
  object.ClearInput();
  object.AddInput(Repeat(u"<a>", 32767) + u"<b>");
  EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { object.Parse(); }));
  EXPECT_EQ(object.NodeCount(), 32767);
  EXPECT_EQ(object.Node(32767).nLastNode, 0);
  object.ClearInput();
  object.AddInput(u"<b x=\"1\" />");
  object.Parse();
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"b", u"x"), u"1");
}

// Capacity starts at one slot per input line and grows by 10 slots each time it is full.
TEST(Limits, NodeTableGrowsPastItsFirstCapacityManyTimes) {
  constexpr std::int32_t kItems = 100004;
  String line = u"<JMF>";
  for (std::int32_t k = 1; k <= kItems; ++k) line += u"<i x=\"" + Number(k) + u"\" />";
  line += u"</JMF>";
  PELMXML object;
  object.AddInput(line);
  object.Parse();
  const std::int32_t nodes = kItems + 1;
  ASSERT_EQ(object.NodeCount(), nodes);
  EXPECT_EQ(object.NodeSlotCount(), 2 + 10 * ((nodes - 1 + 9) / 10));
  EXPECT_EQ(object.Node(1).nLastNode, nodes);
  for (const std::int32_t k : {1, 2, 11, 12, 65536, kItems}) {
    SCOPED_TRACE(k);
    const std::int32_t node = k + 1;
    EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"JMF.i", u"x", Number(k)), node);
    EXPECT_EQ(object.NodeValue(node, node, 1, u"JMF.i", u"x"), Number(k));
    EXPECT_EQ(object.Node(node).nLastNode, node);
  }
  // The slots above the count are empty records, and the table ends at its capacity.
  const std::int32_t highest = object.NodeSlotCount() - 1;
  ASSERT_GT(highest, nodes);
  EXPECT_EQ(object.GetNodePointer(nodes, highest, 1, u"", u""), nodes + 1);
  EXPECT_TRUE(FailsWith(ErrorKind::Index,
                        [&] { object.GetNodePointer(nodes, highest + 1, 1, u"none", u""); }));
}

// Line numbers are 32-bit in the node table and where attributes are read.
TEST(Limits, NodesBeyondLine32767AreRead) {
  constexpr std::int32_t kLines = 40000;
  PELMXML object;
  object.AddInput(u"<JMF>");
  for (std::int32_t line = 2; line < kLines; ++line) {
    object.AddInput(u"<Item ID=\"" + Number(line) + u"\"/>");
  }
  object.AddInput(u"</JMF>");
  object.Parse();
  ASSERT_EQ(object.NodeCount(), kLines - 1);
  EXPECT_EQ(object.Node(kLines - 1).nBegLine, kLines - 1);
  std::int32_t first = 0;
  std::int32_t last = 0;
  object.GetNodeBegEnd(1, first, last);
  EXPECT_EQ(last, kLines - 1);

  EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF.Item", u"ID"), u"2");
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"JMF.Item", u"ID", u"32767"), 32767);
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"JMF.Item", u"ID", u"32768"), 32768);
  EXPECT_EQ(object.NodeValue(32768, 0, 1, u"*Item", u"ID"), u"32768");
  EXPECT_EQ(object.AttributeNames(kLines - 1, 0, 1, u"*", u""), u"ID");
  // The root element ends on the last line.
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"JMF", u""), 1);
  EXPECT_EQ(object.NodeValue(0, 0, 100, u"JMF.Item", u"ID"), u"101");
}

TEST(Limits, ALineOfTenMegabytesParsesAndIsQueried) {
  constexpr std::size_t kSize = 10 * 1024 * 1024;
  const String value(kSize, u'v');
  PELMXML object;
  object.AddInput(u"<JMF><Data V=\"" + value + u"\"/>" + String(kSize, u't') +
                  u"<Item ID=\"last\"/></JMF>");
  object.Parse();
  ASSERT_EQ(object.NodeCount(), 3);
  EXPECT_EQ(object.Node(3).nBegPos, 18 + static_cast<std::int32_t>(2 * kSize));
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF.Data", u"V"), value);
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF.Item", u"ID"), u"last");
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"JMF.Data", u"V", value), 2);
}

TEST(Limits, ReferencesAnywhereInALongValueDecode) {
  PELMXML object;
  object.AddInput(u"<a V=\"" + String(40000, u'x') + u"&amp;\" W=\"" + String(40000, u'y') +
                  u"&#65;\"/>");
  object.Parse();
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"a", u"V"), String(40000, u'x') + u"&");
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"a", u"W"), String(40000, u'y') + u"A");
}

TEST(Limits, TenMegabytesInATemplateOrAValue) {
  constexpr std::size_t kSize = 10 * 1024 * 1024;
  PELMXML object;
  object.SetKeywordValue(u"Data.ID", u"d1");
  object.SetKeywordValue(u"Data.Blob", String(kSize, u'b'));
  // Only the positions up to the last placeholder are 16-bit: the literal rest may be of any
  // size, while a value must encode within 32766 characters.
  object.Build(u"", StringArray::Lines({u"<Data [ID=]>" + String(kSize, u't') + u"</Data>"}));
  ASSERT_EQ(object.MessageLineCount(), 2);
  EXPECT_EQ(object.MessageLine(2), u"<Data ID=\"d1\">" + String(kSize, u't') + u"</Data>\r\n");

  EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] {
    object.Build(u"", StringArray::Lines({u"<Data x=\"1\">[Blob]</Data>"}));
  }));
  object.Build(u"", StringArray::Lines({u"<Data [ID=]/>"}));
  EXPECT_EQ(object.MessageLine(2), u"<Data ID=\"\"/>\r\n");
}

}  // namespace
}  // namespace pelm
