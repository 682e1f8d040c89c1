// All attributes of one node: in the order of the tag, decoded as NodeValue decodes them, and
// failing as NodeText fails.
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

#include <algorithm>
#include <string>
#include <vector>

namespace pelm {
namespace {

using testing::FailsWith;

// Appends to whatever input the object already holds and then parses all of it, so a second call
// without ClearInput would parse both messages together.
void Parse(PELMXML& xml, const std::vector<std::string>& lines) {
  for (const std::string& line : lines) xml.AddInput(line);
  xml.Parse();
}

// The attributes of a node as "name=value" joined by ";".
std::string Listed(const PELMXML& xml, std::int32_t node) {
  std::string listed;
  for (const auto& [name, value] : xml.NodeAttributesUtf8(node)) {
    listed += (listed.empty() ? "" : ";") + name + "=" + value;
  }
  // A node without attributes gives an empty string, which is also what slot 0 gives.
  return listed;
}

// The start tag of Response runs over three input lines, with the value of Note broken across two
// of them. That line break reads back as one space, "two lines".
const std::vector<std::string> kMessage = {
    R"(<?xml version="1.0" encoding="UTF-8"?>)",
    R"(<JMF SenderID='dev 1' Version="1.2">)",
    R"(  <Response ID="R&amp;1" Type="St&#97;tus" ID="again" Empty="")",
    R"(     Note="two)",
    R"(lines">)",
    R"(    <Item/><!-- a="b" --><Item Name="Grüße 😀"/>)",
    "  </Response>",
    "</JMF>"};

TEST(NodeAttributes, EveryAttributeOfEachNodeInOrder) {
  PELMXML xml;
  Parse(xml, kMessage);
  const char* expected[] = {
      "",  // slot 0
      "version=1.0;encoding=UTF-8",
      "SenderID=dev 1;Version=1.2",
      "ID=R&1;Type=Status;ID=again;Empty=;Note=two lines",
      "",
      "a=b",
      "Name=Grüße 😀",
  };
  // The declaration, JMF, Response, Item, the comment and the second Item make six nodes; end tags
  // add none. The comment's a="b" is read as an attribute of node 5.
  ASSERT_EQ(xml.NodeCount(), 6);
  for (std::int32_t node = 0; node <= xml.NodeCount(); ++node) {
    SCOPED_TRACE(node);
    EXPECT_EQ(Listed(xml, node), expected[node]);
  }
  EXPECT_EQ(xml.NodeAttributes(3)[1], (Attribute{u"Type", u"Status"}));
}

// The names are those AttributeNames lists, and the value of each name's first occurrence is
// what NodeValue reads for it.
TEST(NodeAttributes, AgreeWithTheQueries) {
  PELMXML xml;
  Parse(xml, kMessage);
  for (std::int32_t node = 1; node <= xml.NodeCount(); ++node) {
    SCOPED_TRACE(node);
    const String path = xml.Node(node).cPath;
    String names;
    std::vector<String> seen;
    for (const Attribute& attribute : xml.NodeAttributes(node)) {
      names += (names.empty() ? u"" : u"|") + attribute.name;
      // Response has ID twice, "R&1" and then "again". Both go into the name list, but NodeValue
      // reads the first, so the second value is not compared.
      if (std::find(seen.begin(), seen.end(), attribute.name) != seen.end()) continue;
      seen.push_back(attribute.name);
      // The default "none" keeps a missing attribute apart from Empty="".
      EXPECT_EQ(xml.NodeValue(node, node, 1, path, attribute.name, u"none"), attribute.value);
    }
    EXPECT_EQ(xml.AttributeNames(node, node, 1, path, u""), names);
  }
}

TEST(NodeAttributes, FailAsNodeTextDoes) {
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [] { PELMXML().NodeAttributes(1); }));
  PELMXML xml;
  Parse(xml, {"<a b='1'>", "<c d='2'/></a>"});
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { xml.NodeAttributes(-1); }));
  // The slot count is one more than the highest slot, so it is the first number past the table.
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { xml.NodeAttributesUtf8(xml.NodeSlotCount()); }));

  xml.ClearInput();
  xml.AddInput("<a b='9'>");
  EXPECT_EQ(Listed(xml, 1), "b=9");
  const auto error = testing::Caught([&] { xml.NodeAttributes(2); });
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind(), ErrorKind::Index);
  EXPECT_EQ(error->context().inputLine, 2);
}

}  // namespace
}  // namespace pelm
