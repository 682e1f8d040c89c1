#include "parse/node_table.hpp"

#include <gtest/gtest.h>

#include "support/fails_with.hpp"

namespace pelm::detail {
namespace {

using testing::FailsWith;

TEST(NodeTable, PushPopAndMark) {
  NodeTable nodes;
  nodes.Reset(1);
  const PathId a = nodes.Paths().Intern(u"a");
  nodes.PushNode(a, 1, Marker::Closed, 3, 4);
  EXPECT_EQ(nodes.Entry(1), (NodeEntry{u"a", u"<>", 1, 0, 3, 4, 3, 4}));

  OpenNodes open{a, {1}, 1};
  nodes.MarkNodeEnd(open, 5, 6);
  EXPECT_EQ(nodes.Entry(1), (NodeEntry{u"a", u"<>", 1, 0, 3, 4, 5, 6}));
  nodes.PushNode(nodes.Paths().Intern(u"a.b"), 2, Marker::Attributes, 7, 8);
  EXPECT_EQ(nodes.HighestSlot(), 11);
  nodes.PopNode(open, 9, 10);
  EXPECT_EQ(nodes.Entry(1), (NodeEntry{u"a", u"<>", 1, 2, 3, 4, 9, 10}));
  EXPECT_EQ(open.cPath, PathTable::kEmpty);
  EXPECT_TRUE(open.cOpenPath.empty());
  EXPECT_EQ(open.nLevel, 0);

  // With no open node, slot 0 takes the end and the depth still goes down.
  nodes.PopNode(open, 11, 12);
  EXPECT_EQ(nodes.Entry(0), (NodeEntry{u"", u"", 0, 2, 0, 0, 11, 12}));
  EXPECT_EQ(open.nLevel, -1);
  nodes.MarkNodeEnd(open, 13, 14);
  EXPECT_EQ(nodes.Entry(0).nEndPos, 14);
  EXPECT_EQ(open.nLevel, -1);
}

TEST(NodeTable, IndexesOutsideTheTable) {
  NodeTable nodes;
  nodes.Reset(2);
  OpenNodes open{PathTable::kEmpty, {3}, 1};
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { nodes.PopNode(open, 1, 1); }));
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { nodes.MarkNodeEnd(open, 1, 1); }));
  EXPECT_EQ(open.nLevel, 1);
  open = {PathTable::kEmpty, {}, -32768};
  EXPECT_TRUE(FailsWith(ErrorKind::Overflow, [&] { nodes.PopNode(open, 1, 1); }));
}

}  // namespace
}  // namespace pelm::detail
