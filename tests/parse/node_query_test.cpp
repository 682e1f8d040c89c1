/*
 * Checks the queries on a parsed message: finding a node by path, attribute and value, reading
 * attribute values and names, and getting the node range of an element. Searches return a slot
 * number in the node table, or 0 when nothing matches. Paths come from the table the parse left
 * behind, while attributes are read again from the stored lines, so a query depends on both. Half
 * of the tests share one small message; the others load input that needs its own shape.
 */
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "parse/message.hpp"
#include "support/fails_with.hpp"

#include <string>

namespace pelm {
namespace {

using testing::FailsWith;
using testing::Load;

// Nodes: 1 JMF; 2 JMF.Query; 3 JMF.Query.Param with Name A and Value 1; 4 JMF.Query with
// Type X. Node 2 closes after node 3, node 1 after node 4. Six lines give seven slots.
class FourNodes : public ::testing::Test {
 protected:
  // The test framework builds a new fixture for each test, so a test may clear or replace the
  // lines without affecting the others.
  void SetUp() override {
    Load(object, {"<JMF>", "<Query>", R"(  <Param Name="A" Value="1"/>)", "</Query>",
                  R"(<Query Type="X"/>)", "</JMF>"});
  }
  PELMXML object;
};

TEST_F(FourNodes, GetNodePointer) {
  // One search and the slot it must find. A zero beg starts at node 1, and a zero end still lets
  // the search reach the last node, 4. The end is inclusive, and count picks the match to return,
  // counted from the start of the range.
  struct Case {
    const char* label;
    std::int32_t beg, end;
    std::int16_t count;
    const char16_t* element;
    const char16_t* attribute;
    Variant value;
    std::int32_t found;
  };
  // A missing value sets no condition, so having the named attribute is enough.
  const Variant any = Variant::Missing();
  // With the range 0 to 6, "*" counts nodes 1 to 4 and then the empty slots 5 and 6, so its sixth
  // match is slot 6. Slot 0 is not counted. An empty wanted value accepts "A" just as a missing
  // one does, and the number 1 matches the text "1". Without an attribute pattern the wanted value
  // plays no part: "B" still finds node 2.
  const Case cases[] = {
      {"exact path", 0, 0, 1, u"JMF.Query", u"", any, 2},
      {"second match", 0, 0, 2, u"JMF.Query", u"", any, 4},
      {"no third match", 0, 0, 3, u"JMF.Query", u"", any, 0},
      {"count 0 takes the first", 0, 0, 0, u"JMF.Query", u"", any, 2},
      {"negative count takes the first", 0, 0, -5, u"JMF.Query", u"", any, 2},
      {"exact paths compare case", 0, 0, 1, u"jmf.query", u"", any, 0},
      {"a piece of a path is no match", 0, 0, 1, u"Query", u"", any, 0},
      {"suffix", 0, 0, 1, u"*Query", u"", any, 2},
      {"suffix of characters", 0, 0, 1, u"*ery", u"", any, 2},
      {"suffix Param", 0, 0, 1, u"*Param", u"", any, 3},
      {"'*' alone matches every node", 0, 0, 1, u"*", u"", any, 1},
      {"'*' alone, fourth match", 0, 0, 4, u"*", u"", any, 4},
      {"suffix longer than every path", 0, 0, 1, u"*XJMF.Query.Param", u"", any, 0},
      {"attribute name", 0, 0, 1, u"JMF.Query", u"Type", any, 4},
      {"plain names compare case", 0, 0, 1, u"JMF.Query", u"type", any, 0},
      {"brace form, lower case", 0, 0, 1, u"JMF.Query", u"{type}", any, 4},
      {"brace form, upper case", 0, 0, 1, u"JMF.Query", u"{TYPE}", any, 4},
      {"'{}' wants an empty name", 0, 0, 1, u"JMF.Query", u"{}", any, 0},
      {"'{' alone is a plain name", 0, 0, 1, u"JMF.Query", u"{", any, 0},
      {"wanted value differs", 0, 0, 1, u"*Param", u"Name", Variant(u"B"), 0},
      {"wanted value", 0, 0, 1, u"*Param", u"Name", Variant(u"A"), 3},
      {"empty wanted value", 0, 0, 1, u"*Param", u"Name", Variant(u""), 3},
      {"wanted number as text", 0, 0, 1, u"*Param", u"Value", Variant(std::int32_t{1}), 3},
      {"no attribute pattern ignores the value", 0, 0, 1, u"JMF.Query", u"", Variant(u"B"), 2},
      {"range start", 3, 0, 1, u"JMF.Query", u"", any, 4},
      {"range end", 0, 3, 2, u"JMF.Query", u"", any, 0},
      {"range start above its end", 4, 2, 1, u"*", u"", any, 0},
      {"slots above the nodes have empty paths", 0, 6, 1, u"", u"", any, 5},
      {"'*' reaches them too", 0, 6, 6, u"*", u"", any, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(object.GetNodePointer(c.beg, c.end, c.count, c.element, c.attribute, c.value),
              c.found);
  }
}

TEST_F(FourNodes, NodeValueAndAttributeNames) {
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Param", u"Value"), u"1");
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Param", u"{value}"), u"1");
  // The default may be a number and comes back as text.
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Param", u"Missing", Variant(std::int16_t{7})), u"7");
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"JMF.None", u"Value"), u"");
  // An empty name is no wildcard here: Param has no attribute with an empty name, so the default
  // is returned.
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Param", u"", Variant(std::int32_t{7})), u"7");
  EXPECT_EQ(object.NodeValue(0, 0, 2, u"*", u"Type", Variant(u"none")), u"none");

  EXPECT_EQ(object.AttributeNames(0, 0, 1, u"*Param", u""), u"Name|Value");
  // The first JMF.Query is node 2, which has no attributes. Asking for Type in the next call
  // passes over it to node 4.
  EXPECT_EQ(object.AttributeNames(0, 0, 1, u"JMF.Query", u""), u"");
  EXPECT_EQ(object.AttributeNames(0, 0, 1, u"JMF.Query", u"Type"), u"Type");
  EXPECT_EQ(object.AttributeNames(0, 0, 1, u"JMF.None", u""), u"");
}

// The end of a node's range is the last node inside it, or the node itself when it has no
// children. Node 2 holds only node 3, giving 2 to 3.
TEST_F(FourNodes, GetNodeBegEnd) {
  struct Case {
    std::int32_t node, beg, end;
  };
  for (const Case& c : {Case{1, 1, 4}, Case{2, 2, 3}, Case{3, 3, 3}, Case{4, 4, 4}}) {
    std::int32_t beg = -1;
    std::int32_t end = -1;
    object.GetNodeBegEnd(c.node, beg, end);
    EXPECT_EQ(beg, c.beg) << c.node;
    EXPECT_EQ(end, c.end) << c.node;
  }
  std::int32_t beg = 0;
  std::int32_t end = 0;
  object.GetNodeBegEnd(1, beg, end);
  // The two results can be passed straight on as search limits. In the range of node 2 a second
  // JMF.Query is not found, because node 4 lies outside it.
  EXPECT_EQ(object.GetNodePointer(beg, end, 1, u"*Param", u""), 3);
  object.GetNodeBegEnd(2, beg, end);
  EXPECT_EQ(object.GetNodePointer(beg, end, 2, u"JMF.Query", u""), 0);

  // Slots above the nodes are empty records; beyond them lies an index error.
  object.GetNodeBegEnd(6, beg, end);
  EXPECT_EQ(end, 0);
  end = 42;
  // Slot 7 is one past the last. The start is written before the failure and the end is left
  // alone, so a caller that catches the error finds beg changed and end still 42.
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.GetNodeBegEnd(7, beg, end); }));
  EXPECT_EQ(beg, 7);
  EXPECT_EQ(end, 42);
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.GetNodeBegEnd(-1, beg, end); }));
}

TEST_F(FourNodes, Failures) {
  // One character more than the 32767 a path may have. The range 4 to 2 is empty, so the length is
  // checked even when there is no node to compare.
  const String longPath(32768, u'a');
  EXPECT_TRUE(
      FailsWith(ErrorKind::Overflow, [&] { object.GetNodePointer(4, 2, 1, longPath, u""); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Overflow,
                        [&] { object.GetNodePointer(4, 2, 1, u"*" + longPath, u""); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { object.NodeValue(4, 2, 1, longPath, u""); }));
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, longPath.substr(1), u""), 0);
  // The leading "*" does not count towards the limit: 32767 characters after it are still
  // accepted.
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"*" + longPath.substr(1), u""), 0);

  // The range runs into the end of the table unless a node is found first.
  EXPECT_TRUE(
      FailsWith(ErrorKind::Index, [&] { object.GetNodePointer(0, 7, 1, u"JMF.None", u""); }));
  // Node 2 matches before the search gets to slot 7, so the same range succeeds.
  EXPECT_EQ(object.GetNodePointer(0, 7, 1, u"JMF.Query", u""), 2);

  // The lowest 16-bit count overflows only once a node matches; with no match the search ends
  // normally with 0.
  EXPECT_TRUE(FailsWith(ErrorKind::Overflow,
                        [&] { object.GetNodePointer(0, 0, -32768, u"JMF.Query", u""); }));
  EXPECT_EQ(object.GetNodePointer(0, 0, -32768, u"JMF.None", u""), 0);

  EXPECT_TRUE(FailsWith(ErrorKind::Conversion, [&] {
    object.GetNodePointer(0, 0, 1, u"*Param", u"Name", Variant::Null());
  }));
  // The default is converted even though Param has a Name, so a default that cannot become text
  // fails a lookup that would have found "A".
  EXPECT_TRUE(FailsWith(ErrorKind::Conversion, [&] {
    object.NodeValue(0, 0, 1, u"*Param", u"Name", Variant::ErrorValue(kStatusOverflow));
  }));

  // Attributes are read from the current lines: a node whose lines are gone fails the search.
  object.ClearInput();
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.GetNodePointer(0, 0, 1, u"*Param", u""); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.NodeValue(0, 0, 1, u"*Param", u"Name"); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.AttributeNames(0, 0, 1, u"*Param", u""); }));
  object.AddInput(u"");
  object.AddInput(u"");
  object.AddInput(u"<Param Name=\"B\"/>");  // read from position 4, as the old line had it
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Param", u"Name"), u"B");
  // Node 1 is still found although its line is now empty: its path comes from the table, and the
  // line only has to exist.
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"JMF", u""), 1);
}

TEST(NodeQueries, BeforeTheFirstParse) {
  PELMXML object;
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"*", u""), 0);
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*", u"", Variant(u"d")), u"d");
  // Before a parse there are no slots at all, so a range that names some fails, while the open
  // range above is just empty.
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.GetNodePointer(1, 5, 1, u"x", u""); }));
  std::int32_t beg = 5;
  std::int32_t end = 5;
  // Even slot 0 is missing here. As with a slot past the end, beg is set before the error and end
  // keeps its value.
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.GetNodeBegEnd(0, beg, end); }));
  EXPECT_EQ(beg, 0);
  EXPECT_EQ(end, 5);
}

TEST(NodeQueries, FirstOccurrenceOfANameDecides) {
  PELMXML object;
  Load(object, {R"(<a x="1" x="2"/>)", R"(<a x="2"/>)", R"(<a.b X="3" x="4"/>)"});
  // Node 1 also holds x="2", but only its first x, "1", is compared, so node 2 is the match.
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"a", u"x", Variant(u"2")), 2);
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"a", u"x"), u"1");
  // Braces ignore case, so X="3" comes before the exact x="4".
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*b", u"{x}"), u"3");
  EXPECT_EQ(object.AttributeNames(0, 0, 1, u"a", u""), u"x|x");
}

TEST(NodeQueries, EmptyNamesInAttributeNames) {
  PELMXML object;
  Load(object, {R"(<a ="1" ="2" b="3"/>)"});
  // Attributes with empty names are left out of the list, though they can still be looked up: an
  // empty name gives the first one's value, "1".
  EXPECT_EQ(object.AttributeNames(0, 0, 1, u"a", u""), u"b");
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"a", u""), u"1");
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"a", u"{}", Variant(u"1")), 1);
}

// A load may fill the table up to 32767 entries; the searches look through every one of them.
TEST(NodeQueries, TheFullestAttributeTable) {
  String tag = u"<a";
  // The loop adds 32766 attributes and z makes 32767. The missing name must pass every entry, and
  // {Z} is found only in the last one.
  for (int n = 1; n < 32767; ++n) tag += u" a=''";
  tag += u" z='last'/>";
  PELMXML object;
  object.AddInput(tag);
  object.Parse();
  EXPECT_EQ(object.GetNodePointer(0, 0, 1, u"a", u"missing"), 0);
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"a", u"missing", Variant(u"d")), u"d");
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"a", u"{Z}"), u"last");
  const String names = object.AttributeNames(0, 0, 1, u"a", u"");
  // 32767 names of one character and 32766 bars between them make 65533.
  EXPECT_EQ(names.size(), 2u * 32767 - 1);
  EXPECT_TRUE(names.ends_with(u"a|a|z"));
}

}  // namespace
}  // namespace pelm
