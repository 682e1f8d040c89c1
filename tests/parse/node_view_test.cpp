#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "message_generator.hpp"

#include <map>
#include <string>
#include <vector>

namespace pelm {
namespace {

TEST(NodeView, EachNodeAsNodeGivesIt) {
  PELMXML fresh;
  int visits = 0;
  fresh.ForEachNode([&](std::int32_t, const NodeView&) { ++visits; });
  EXPECT_EQ(visits, 0);

  for (std::uint32_t seed = 1; seed <= 20; ++seed) {
    SCOPED_TRACE(seed);
    PELMXML object;
    for (const std::string& line : testing::MessageGenerator(seed).Message()) {
      object.AddInput(FromUtf8(line));
    }
    object.Parse();
    std::int32_t expected = 1;
    std::map<String, std::int32_t> numbers;
    std::map<std::int32_t, String> paths;
    object.ForEachNode([&](std::int32_t index, const NodeView& view) {
      ASSERT_EQ(index, expected++);
      const NodeEntry node = object.Node(index);
      EXPECT_EQ(NodeEntry({String(view.cPath), String(view.cMarker), view.nLevel, view.nLastNode,
                           view.nBegLine, view.nBegPos, view.nEndLine, view.nEndPos}),
                node);
      // Equal paths, and only they, share a number.
      EXPECT_EQ(numbers.emplace(node.cPath, view.pathNumber).first->second, view.pathNumber);
      // The two maps check one direction each: numbers fails when one path gets two numbers, this
      // one when one number is given to two paths.
      EXPECT_EQ(paths.emplace(view.pathNumber, node.cPath).first->second, node.cPath);
    });
    EXPECT_GT(object.NodeCount(), 1);
    // expected ends one past the last index visited, so a walk that stops early fails here.
    EXPECT_EQ(expected, object.NodeCount() + 1);
  }
}

// A deep table's paths take more than the texts that are kept: the paths past that budget are put
// together at each node, and read the same.
TEST(NodeView, DeepTablesGiveEachPathWhole) {
  constexpr int kDepth = 3000;
  String line;
  for (int i = 0; i < kDepth; ++i) line += i % 2 == 0 ? u"<a>" : u"<b.c>";
  line += u"<a/>";
  for (int i = 0; i < kDepth; ++i) line += u"</x>";
  PELMXML object;
  object.AddInput(line);
  object.Parse();
  ASSERT_EQ(object.NodeCount(), kDepth + 1);
  std::int32_t visits = 0;
  object.ForEachNode([&](std::int32_t index, const NodeView& view) {
    ++visits;
    ASSERT_EQ(String(view.cPath), object.Node(index).cPath) << index;
  });
  EXPECT_EQ(visits, kDepth + 1);
}

}  // namespace
}  // namespace pelm
