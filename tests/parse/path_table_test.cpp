#include "parse/path_table.hpp"

#include <pelmxml/genlib.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace pelm::detail {
namespace {

// Texts made of "a", "b" and ".", so that empty pieces, leading and trailing dots all occur.
String RandomText(std::mt19937& random, std::size_t longest) {
  static constexpr char16_t kChars[] = {u'a', u'b', u'.', u'.'};
  String text(random() % (longest + 1), u'a');
  for (char16_t& c : text) c = kChars[random() % 4];
  return text;
}

// The piece edits on ids give the texts that the piece procedures give on the texts.
TEST(PathTable, EditsAgreeWithThePieceProcedures) {
  std::mt19937 random(5);
  PathTable paths;
  for (int round = 0; round < 20000; ++round) {
    const String text = RandomText(random, 8);
    const String piece = RandomText(random, 3);
    const auto n = static_cast<std::int16_t>(1 + random() % 6);
    SCOPED_TRACE(ToUtf8(text) + " " + std::to_string(n) + " " + ToUtf8(piece));
    const PathId path = paths.Intern(text);
    ASSERT_EQ(paths.Text(path), text);
    ASSERT_EQ(paths.Find(text), path);
    ASSERT_EQ(paths.Pieces(path), std::max<std::uint32_t>(1, GenLib::PieceCount(text, u".")));
    ASSERT_EQ(paths.Text(paths.SetPiece(path, n, piece)), GenLib::SetPiece(text, u".", n, piece));
    ASSERT_EQ(paths.Text(paths.RemovePiece(path, n)), GenLib::RemovePiece(text, u".", n));
    const String suffix = RandomText(random, 4);
    ASSERT_EQ(paths.EndsWith(path, suffix), text.ends_with(suffix)) << ToUtf8(suffix);
  }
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

}  // namespace
}  // namespace pelm::detail
