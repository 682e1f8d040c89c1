#include "parse/path_table.hpp"

#include <pelmxml/genlib.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace pelm::detail {
namespace {

// Texts made of "a", "b" and ".", so that empty pieces, leading and trailing dots all occur.
String RandomText(std::mt19937& random, std::size_t longest) {
  static constexpr char16_t kChars[] = {u'a', u'b', u'.', u'.'};
  String text(random() % (longest + 1), u'a');
  for (char16_t& c : text) c = kChars[random() % 4];
  return text;
}

// Ids stand for their texts: interning, extending, finding and the suffix test agree with the
// same work on the texts.
TEST(PathTable, IdsAgreeWithTheirTexts) {
  std::mt19937 random(5);
  PathTable paths;
  for (int round = 0; round < 20000; ++round) {
    const String text = RandomText(random, 8);
    const String piece = RandomText(random, 3);
    SCOPED_TRACE(ToUtf8(text) + " " + ToUtf8(piece));
    const PathId path = paths.Intern(text);
    ASSERT_EQ(paths.Text(path), text);
    ASSERT_EQ(paths.Find(text), path);
    ASSERT_EQ(paths.Pieces(path), std::max<std::uint32_t>(1, GenLib::PieceCount(text, u".")));
    const PathId extended = paths.Extend(path, piece);
    ASSERT_EQ(paths.Text(extended), text + u"." + piece);
    ASSERT_EQ(extended, paths.Intern(text + u"." + piece));
    ASSERT_EQ(paths.Extend(PathTable::kNone, piece), paths.Intern(piece));
    const String suffix = RandomText(random, 4);
    ASSERT_EQ(paths.EndsWith(path, suffix), text.ends_with(suffix)) << ToUtf8(suffix);
  }
}

// The cursor gives each path's text whatever path it moves from: a parent, a child, a sibling,
// the same path, an unrelated one, the empty path and paths with empty pieces.
TEST(PathCursor, GivesTheTextOfEachPath) {
  std::mt19937 random(13);
  PathTable paths;
  std::vector<PathId> ids;
  for (int i = 0; i < 300; ++i) ids.push_back(paths.Intern(RandomText(random, 10)));
  for (std::size_t i = 0, n = ids.size(); i < n; ++i) {
    if (paths.Parent(ids[i]) != PathTable::kNone) ids.push_back(paths.Parent(ids[i]));
    ids.push_back(paths.Extend(ids[i], u"c"));
  }
  PathCursor cursor(paths);
  for (int move = 0; move < 20000; ++move) {
    const PathId path = ids[random() % ids.size()];
    ASSERT_EQ(String(cursor.MoveTo(path)), paths.Text(path)) << ToUtf8(paths.Text(path));
  }
  // Down a deep path and back up, as a deep table goes.
  PathId deep = PathTable::kNone;
  for (int depth = 1; depth <= 200; ++depth) {
    deep = paths.Child(deep, u"a");
    ASSERT_EQ(cursor.MoveTo(deep).size(), static_cast<std::size_t>(2 * depth - 1));
  }
  for (; deep != PathTable::kNone; deep = paths.Parent(deep))
    ASSERT_EQ(String(cursor.MoveTo(deep)), paths.Text(deep));
}

// A table takes its storage with the first path; before that it has the empty path alone.
TEST(PathTable, NewTableHasTheEmptyPathAlone) {
  PathTable paths;
  EXPECT_EQ(paths.Size(), 1u);
  EXPECT_EQ(paths.Find(u""), PathTable::kEmpty);
  EXPECT_EQ(paths.FindRecent(u""), PathTable::kEmpty);
  EXPECT_EQ(paths.Find(u"a"), PathTable::kNone);
  EXPECT_EQ(paths.Find(u"."), PathTable::kNone);
  EXPECT_EQ(paths.Child(PathTable::kNone, u""), PathTable::kEmpty);
  EXPECT_EQ(paths.Size(), 1u);
  paths.Clear();
  EXPECT_EQ(paths.Text(PathTable::kEmpty), u"");
  const PathId a = paths.Intern(u"a");
  EXPECT_EQ(paths.Find(u"a"), a);
}

TEST(PathTable, FindDoesNotAdd) {
  PathTable paths;
  const PathId ab = paths.Intern(u"a.b");
  EXPECT_EQ(paths.Find(u"a.b"), ab);
  EXPECT_EQ(paths.Find(u"a"), paths.Intern(u"a"));
  const std::size_t size = paths.Size();
  EXPECT_EQ(paths.Find(u"a.c"), PathTable::kNone);
  EXPECT_EQ(paths.Find(u"a.b."), PathTable::kNone);
  EXPECT_EQ(paths.Find(u""), PathTable::kEmpty);
  EXPECT_EQ(paths.Size(), size);
  paths.Clear();
  EXPECT_EQ(paths.Find(u"a"), PathTable::kNone);
}

// The texts remembered as found answer as Find does, through additions and clearing.
TEST(PathTable, FindRecentAnswersAsFind) {
  PathTable paths;
  const PathId ab = paths.Intern(u"a.b");
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(paths.FindRecent(u"a.b"), ab);
    EXPECT_EQ(paths.FindRecent(u"a.c"), PathTable::kNone);
  }
  const PathId ac = paths.Intern(u"a.c");
  EXPECT_EQ(paths.FindRecent(u"a.c"), ac);
  EXPECT_EQ(paths.FindRecent(u"a.b"), ab);
  EXPECT_EQ(paths.FindRecent(u"b"), PathTable::kNone);  // a third text takes the oldest's place
  EXPECT_EQ(paths.FindRecent(u"a.c"), ac);
  paths.Clear();
  EXPECT_EQ(paths.FindRecent(u"a.b"), PathTable::kNone);
  EXPECT_EQ(paths.FindRecent(u"b"), PathTable::kNone);
  const PathId b = paths.Intern(u"b");
  EXPECT_EQ(paths.FindRecent(u"b"), b);
}

}  // namespace
}  // namespace pelm::detail
