/*
 * Checks how nodes are pushed, closed and read back by slot, with one node nested in another,
 * growth of the table and the root held in slot 0.
 */
#include "parse/node_table.hpp"

#include <gtest/gtest.h>

namespace pelm::detail {
namespace {

TEST(NodeTable, PushAndClose) {
  NodeTable nodes;
  nodes.Reset(1);
  const PathId a = nodes.Paths().Intern(u"a");
  NodeRecord& first = nodes.PushNode(a, 1, Marker::Closed, 3, 4);
  EXPECT_EQ(nodes.Entry(1), (NodeEntry{u"a", u"<>", 1, 0, 3, 4, 3, 4}));

  // The record stays valid while more nodes come and the capacity grows.
  nodes.PushNode(nodes.Paths().Intern(u"a.b"), 2, Marker::Attributes, 7, 8);
  // Reset(1) ends the table at slot 1, so node 2 adds ten slots: 1 + 10 = 11.
  EXPECT_EQ(nodes.HighestSlot(), 11);
  nodes.CloseNode(first, 9, 10);
  EXPECT_EQ(nodes.Entry(1), (NodeEntry{u"a", u"<>", 1, 2, 3, 4, 9, 10}));
  EXPECT_EQ(nodes.Entry(2), (NodeEntry{u"a.b", u"<*", 2, 0, 7, 8, 7, 8}));

  nodes.CloseNode(nodes.Root(), 11, 12);
  EXPECT_EQ(nodes.Entry(0), (NodeEntry{u"", u"", 0, 2, 0, 0, 11, 12}));
}

}  // namespace
}  // namespace pelm::detail
