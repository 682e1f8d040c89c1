// Input that no peer should send, but that the component must survive: binary lines and text
// that is not valid UTF-16. The scanners carry on by their rules and every query answers.
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <random>
#include <string>
#include <vector>

namespace pelm {
namespace {

// Lines of random code units, half of them markup characters so that tags form: NUL, carriage
// returns, line feeds, tabs, unpaired surrogates and noncharacters included.
std::vector<String> BinaryLines(std::uint32_t seed, int count) {
  static constexpr std::u16string_view kMarkup = u"<<>>/ = \"'!?&;.*\r\n\tab";
  std::mt19937 random(seed);
  std::vector<String> lines(static_cast<std::size_t>(count));
  for (String& line : lines) {
    for (std::uint32_t n = random() % 120; n > 0; --n) {
      line += random() % 2 ? kMarkup[random() % kMarkup.size()]
                           : static_cast<char16_t>(random() % 0x10000);
    }
  }
  return lines;
}

TEST(BadInput, BinaryLinesGiveASoundNodeTableAndEveryNodeIsFoundAgain) {
  for (const std::uint32_t seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const std::vector<String> lines = BinaryLines(seed, 300);
    PELMXML object;
    for (const String& line : lines) object.AddInput(line);
    object.Parse();
    const std::int32_t n = object.NodeCount();
    ASSERT_GT(n, 100);
    std::vector<NodeEntry> nodes;
    for (std::int32_t i = 1; i <= n; ++i) {
      const NodeEntry node = object.Node(i);
      ASSERT_TRUE(node.nLastNode == 0 || (node.nLastNode >= i && node.nLastNode <= n)) << i;
      ASSERT_TRUE(node.nBegLine >= 1 && node.nBegLine <= 300) << i;
      ASSERT_TRUE(node.nEndLine > node.nBegLine ||
                  (node.nEndLine == node.nBegLine && node.nEndPos >= node.nBegPos))
          << i;
      nodes.push_back(node);
    }
    for (std::int32_t i = 1; i <= n; ++i) {
      const String& path = nodes[static_cast<std::size_t>(i - 1)].cPath;
      ASSERT_EQ(object.GetNodePointer(i, i, 1, path, u""), i);
      std::int32_t first = 0;
      std::int32_t last = 0;
      object.GetNodeBegEnd(i, first, last);
      EXPECT_EQ(object.GetNodePointer(first, last, 1, path, u""), i);
      // Each name the node lists finds it again.
      const String names = object.AttributeNames(i, i, 1, path, u"");
      const String name = GenLib::GetPiece(names, u"|", 1);
      if (!names.empty() && name.size() == names.size()) {
        EXPECT_EQ(object.GetNodePointer(i, i, 1, path, name, object.NodeValue(i, i, 1, path, name)),
                  i);
      }
    }
    object.Parse();
    for (std::int32_t i = 1; i <= n; ++i)
      ASSERT_EQ(object.Node(i), nodes[static_cast<std::size_t>(i - 1)]);
  }
}

TEST(BadInput, TextThatIsNoValidUtf16PassesThroughUnchanged) {
  const String values[] = {String(1, u'\xD800'), String(u"\xDC00x"), String(u"\xDC00\xD800"),
                           String(u"a\0b", 3), String(u"\xFFFF\xFFFE")};
  PELMXML object;
  for (std::size_t k = 0; k < std::size(values); ++k) {
    object.SetKeywordValue(u"Query.V" + String(1, static_cast<char16_t>(u'0' + k)), values[k]);
  }
  object.Build(u"", StringArray::Lines({u"<Query [V0=] [V1=] [V2=] [V3=] [V4=]/>"}));
  const String line = object.MessageLine(2);
  EXPECT_EQ(line, u"<Query V0=\"" + values[0] + u"\" V1=\"" + values[1] + u"\" V2=\"" + values[2] +
                      u"\" V3=\"" + values[3] + u"\" V4=\"" + values[4] + u"\"/>\r\n");

  object.AddInput(line);
  object.Parse();
  for (std::size_t k = 0; k < std::size(values); ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(
        object.NodeValue(0, 0, 1, u"Query", u"V" + String(1, static_cast<char16_t>(u'0' + k))),
        values[k]);
  }
  // On the way out as UTF-8 an unpaired surrogate becomes U+FFFD; coming in, it is refused.
  EXPECT_EQ(ToUtf8(values[2]), "\xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Conversion, [] { FromUtf8("\xED\xA0\x80"); }));
}

}  // namespace
}  // namespace pelm
