#include "parse/value_index.hpp"

#include <gtest/gtest.h>

#include "parse/parser.hpp"

#include <random>
#include <string>
#include <vector>

namespace pelm::detail {
namespace {

// What a search did: its result or the kind of its failure, and the attribute table it left.
struct Outcome {
  std::int32_t found = -1;
  int failure = -1;
  std::vector<std::string> table;
  friend bool operator==(const Outcome&, const Outcome&) = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
  os << "found " << o.found << " failure " << o.failure << " table";
  for (const std::string& entry : o.table) os << " " << entry;
  return os;
}

struct Reader {
  InputLines lines;
  NodeTable nodes;
  AttributeTable attributes;
  SuffixMatches suffixes;
  ValueIndex index;

  Outcome Search(std::int32_t beg, std::int32_t end, std::int16_t count, const String& element,
                 const String& attribute, const String& wanted) {
    QueryContext context{lines, nodes, attributes, suffixes, index};
    Outcome outcome;
    try {
      outcome.found = GetNodePointer(context, beg, end, count, element, attribute, Variant(wanted));
    } catch (const Error& e) {
      outcome.failure = static_cast<int>(e.kind());
    }
    LoadDeferred(nodes, lines, attributes);
    for (const AttributeEntry& entry : attributes.Entries()) {
      outcome.table.push_back(ToUtf8(entry.name) + "=" + ToUtf8(entry.value));
    }
    return outcome;
  }
};

// The same searches answered from the index and by the linear search of a fresh reader (whose
// first search of a kind is always linear) agree in every effect.
TEST(ValueIndex, AnswersAsTheLinearSearch) {
  std::mt19937 random(3);
  std::vector<String> message = {u"<JMF>"};
  for (int n = 0; n < 300; ++n) {
    const String id = u"R" + FromUtf8(std::to_string(random() % 40));
    switch (random() % 60 == 0 ? 3 : random() % 6) {
      case 0:
        message.push_back(u"<R Type=\"t\" ID=\"" + id + u"\" ID=\"other\"/>");
        break;
      case 1:
        message.push_back(u"<R Type=\"t\"/>");
        break;
      case 2:
        message.push_back(u"<Q ID=\"" + id + u"\"><R id=\"" + id + u"\"/></Q>");
        break;
      case 3:
        // a value that cannot be decoded fails every load of this node
        message.push_back(u"<R ID=\"" + String(32766, u'x') + u"&amp;\"/>");
        break;
      case 4:
      default:
        message.push_back(u"<R ID=\"" + id + u"\" Type=\"t" + FromUtf8(std::to_string(n)) +
                          u"\"/>");
    }
  }
  message.push_back(u"</JMF>");
  for (int extra = 0; extra < 40; ++extra) message.push_back(u"");  // empty slots at the end

  Reader warm;
  Reader linear;
  for (const String& line : message) {
    warm.lines.AddInput(line);
    linear.lines.AddInput(line);
  }
  Parse(warm.lines, warm.nodes);
  Parse(linear.lines, linear.nodes);
  const std::int32_t slots = warm.nodes.HighestSlot() + 1;
  const String elements[] = {u"JMF.R", u"*R", u"*"};
  const String attributes[] = {u"ID", u"{id}"};
  for (int round = 0; round < 1200; ++round) {
    // Three kinds of search in turn, which indexes serve side by side; then six, more than are
    // kept, so that indexes are dropped and built again.
    const String& element = elements[round % 3];
    const String& attribute = attributes[round < 600 ? 0 : round / 3 % 2];
    const String wanted = u"R" + FromUtf8(std::to_string(random() % 42));
    const auto beg = static_cast<std::int32_t>(random() % (slots + 20)) - 10;
    const auto end = static_cast<std::int32_t>(random() % (slots + 20)) - 10;
    const std::int16_t counts[] = {1, 2, 3, 0, -4, -32768, 7};
    const std::int16_t count = counts[random() % 7];
    SCOPED_TRACE(ToUtf8(element) + " " + ToUtf8(attribute) + " " + ToUtf8(wanted) + " " +
                 std::to_string(beg) + ".." + std::to_string(end) + " #" + std::to_string(count));

    linear.index = ValueIndex();
    const Outcome expected = linear.Search(beg, end, count, element, attribute, wanted);
    ASSERT_EQ(warm.Search(beg, end, count, element, attribute, wanted), expected);
  }
}

TEST(ValueIndex, DroppedWhenTheLinesOrTheTableChange) {
  Reader reader;
  for (const char16_t* line : {u"<a>", u"<b ID=\"1\"/>", u"<b ID=\"2\"/>", u"</a>"}) {
    reader.lines.AddInput(line);
  }
  Parse(reader.lines, reader.nodes);
  EXPECT_EQ(reader.Search(0, 0, 1, u"a.b", u"ID", u"2").found, 3);
  EXPECT_EQ(reader.Search(0, 0, 1, u"a.b", u"ID", u"2").found, 3);

  // The lines change under the node table: loads read the new text.
  reader.lines.ClearInput();
  for (const char16_t* line : {u"<a>", u"<b ID=\"2\"/>", u"<b ID=\"1\"/>", u"</a>"}) {
    reader.lines.AddInput(line);
  }
  EXPECT_EQ(reader.Search(0, 0, 1, u"a.b", u"ID", u"2").found, 2);
  EXPECT_EQ(reader.Search(0, 0, 1, u"a.b", u"ID", u"2").found, 2);
  reader.lines.AddInput(u"<b ID=\"2\"/>");
  Parse(reader.lines, reader.nodes);
  EXPECT_EQ(reader.Search(0, 0, 2, u"a.b", u"ID", u"2").found, 0);
  EXPECT_EQ(reader.Search(0, 0, 1, u"b", u"ID", u"2").found, 4);
  EXPECT_EQ(reader.Search(0, 0, 1, u"b", u"ID", u"2").found, 4);
}

}  // namespace
}  // namespace pelm::detail
