/*
 * Drives the keyword table through sets, lookups and its two limits. A set stores a "|"-separated
 * value under a key and puts that key's cursor back to piece 1; each lookup returns the piece at
 * the cursor and moves the cursor on. A key that is not in the table answers "*REMOVE*", and a
 * piece past the end answers an empty string. The limits are a cursor that cannot pass 32767 and a
 * table that fails its calls once it holds 32767 entries, so the order of calls matters
 * throughout.
 */
#include "compose/keyword_table.hpp"

#include <pelmxml/genlib.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/number.hpp"

#include <string>

namespace pelm::detail {
namespace {

// Fills the table with the keys k1 to kN.
void Fill(KeywordTable& table, int count) {
  // The keys are distinct, so the count grows by exactly `count` when none of them is in the table
  // yet.
  for (int i = 1; i <= count; ++i) table.SetKeywordValue(u"k" + testing::Number(i), u"v");
}

TEST(KeywordTable, LookupSequence) {
  struct Step {
    const char16_t* set_key;  // nullptr: a lookup of `key`
    // Holds the value to store when set_key is given, otherwise the key to look up.
    const char16_t* key_or_value;
    const char16_t* expected;  // the lookup's result
    int count;                 // the entry count after the step
  };
  // The steps share one table, so each row depends on those before it. Setting "A.x" to "red" a
  // second time leaves the count at 1 but makes "red" available again. Keys are case-sensitive, as
  // "item.id" shows. The last row returns a stored piece that reads just like the answer for an
  // absent key.
  const Step steps[] = {
      {nullptr, u"A.x", u"*REMOVE*", 0},  {u"A.x", u"red", nullptr, 1},
      {nullptr, u"A.x", u"red", 1},       {nullptr, u"A.x", u"", 1},
      {u"A.x", u"red", nullptr, 1},       {nullptr, u"A.x", u"red", 1},
      {u"Item.ID", u"1|2|3", nullptr, 2}, {nullptr, u"Item.ID", u"1", 2},
      {nullptr, u"Item.ID", u"2", 2},     {nullptr, u"Item.ID", u"3", 2},
      {nullptr, u"Item.ID", u"", 2},      {nullptr, u"item.id", u"*REMOVE*", 2},
      {u"B.y", u"", nullptr, 3},          {nullptr, u"B.y", u"", 3},
      {nullptr, u"B.y", u"", 3},          {u"C.z", u"a||b", nullptr, 4},
      {nullptr, u"C.z", u"a", 4},         {nullptr, u"C.z", u"", 4},
      {nullptr, u"C.z", u"b", 4},         {nullptr, u"C.z", u"", 4},
      {u"D.w", u"|*REMOVE*", nullptr, 5}, {nullptr, u"D.w", u"", 5},
      {nullptr, u"D.w", u"*REMOVE*", 5},
  };
  KeywordTable table;
  int row = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE("step " + std::to_string(++row));
    if (step.set_key != nullptr) {
      table.SetKeywordValue(step.set_key, step.key_or_value);
    } else {
      EXPECT_EQ(table.FindKeywordValue(step.key_or_value), step.expected);
    }
    EXPECT_EQ(table.Count(), step.count);
  }
  table.Clear();
  EXPECT_EQ(table.Count(), 0);
  EXPECT_EQ(table.FindKeywordValue(u"A.x"), u"*REMOVE*");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { table.Entry(1); }));
}

TEST(KeywordTable, EntriesStayInFirstSetOrderAndEveryLookupMovesTheCursor) {
  KeywordTable table;
  // The second set of "B" replaces its values in place, so "B" remains entry 1 and the count is 3
  // rather than 4.
  table.SetKeywordValue(u"B", u"1");
  table.SetKeywordValue(u"", u"empty key");
  table.SetKeywordValue(u"A", u"2|3");
  table.SetKeywordValue(u"B", u"4|5");
  ASSERT_EQ(table.Count(), 3);
  EXPECT_EQ(table.Entry(1).key, u"B");
  EXPECT_EQ(table.Entry(1).values, u"4|5");
  EXPECT_EQ(table.Entry(2).key, u"");
  EXPECT_EQ(table.Entry(3).key, u"A");
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { table.Entry(0); }));
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Index, [&] { table.Entry(4); }));

  // An empty key is stored and found like any other.
  EXPECT_EQ(table.FindKeywordValue(u""), u"empty key");
  // "2|3" has two pieces; three lookups move the cursor 1, 2, 3, 4, and the third answers an empty
  // string.
  for (int i = 0; i < 3; ++i) table.FindKeywordValue(u"A");
  EXPECT_EQ(table.Entry(3).nextValue, 4);  // advanced also by the lookups that found no piece
  // Lookups of other keys leave this cursor alone.
  EXPECT_EQ(table.Entry(1).nextValue, 1);
  table.FindKeywordValue(u"missing");
  EXPECT_EQ(table.Count(), 3);
}

// The answer is a value of its own, not a window on the entry that a later call rewrites.
TEST(KeywordTable, AnswerOutlivesChangesToTheTable) {
  KeywordTable table;
  table.SetKeywordValue(u"A.x", u"red|green");
  // With auto the variable takes whatever type the lookup returns, so a view into the entry would
  // be caught by the check below.
  const auto first = table.FindKeywordValue(u"A.x");
  table.SetKeywordValue(u"A.x", u"blue|cyan");
  EXPECT_EQ(first, u"red");
}

TEST(KeywordTable, LookupsGiveThePiecesThatGetPieceGives) {
  for (const char16_t* value :
       {u"", u"a", u"a|", u"|", u"||", u"a||b", u"|*REMOVE*", u"abc|de|f", u"x|y|", u"|a||bc|"}) {
    SCOPED_TRACE(ToUtf8(value));
    KeywordTable table;
    table.SetKeywordValue(u"K", value);
    // The longest value here, "|a||bc|", has five pieces, so eight lookups also compare the empty
    // answers past the end.
    for (std::int16_t piece = 1; piece <= 8; ++piece) {
      EXPECT_EQ(table.FindKeywordValue(u"K"), GenLib::GetPiece(value, u"|", piece)) << piece;
    }
  }
}

TEST(KeywordTable, CursorFailsAtPiece32767AndStaysThere) {
  KeywordTable table;
  table.SetKeywordValue(u"K", u"only");
  EXPECT_EQ(table.FindKeywordValue(u"K"), u"only");
  // After n lookups the cursor stands at n + 1, so 32766 lookups bring it to 32767. FAIL ends the
  // test at the first wrong answer instead of reporting thousands.
  for (int lookup = 2; lookup <= 32766; ++lookup) {
    if (table.FindKeywordValue(u"K") != u"") FAIL() << "lookup " << lookup;
  }
  EXPECT_EQ(table.Entry(1).nextValue, 32767);
  // The second round shows that a failed lookup changes nothing and fails again in the same way.
  for (int again = 0; again < 2; ++again) {
    EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { table.FindKeywordValue(u"K"); }));
    EXPECT_EQ(table.Entry(1).nextValue, 32767);
  }
  // Setting the key again is enough to free a cursor that is stuck at its limit.
  table.SetKeywordValue(u"K", u"again");
  EXPECT_EQ(table.FindKeywordValue(u"K"), u"again");
}

TEST(KeywordTable, HandsOutEveryPieceOfALongValueInOrder) {
  // Each piece is its own number, so a skipped or repeated piece shows at once.
  String value;
  for (int piece = 1; piece <= 32767; ++piece) {
    if (piece > 1) value += u'|';
    value += testing::Number(piece);
  }
  KeywordTable table;
  table.SetKeywordValue(u"K", value);
  for (int piece = 1; piece <= 32766; ++piece) {
    if (table.FindKeywordValue(u"K") != testing::Number(piece)) FAIL() << "piece " << piece;
  }
  // Piece 32767 is found, but the lookup cannot step past it.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { table.FindKeywordValue(u"K"); }));
}

TEST(KeywordTable, FullTableFailsEveryCallAfterItsEffect) {
  KeywordTable table;
  // One entry short of the full table, where finding the last key and missing an absent one must
  // both still work.
  Fill(table, 32766);
  EXPECT_EQ(table.FindKeywordValue(u"k32766"), u"v");
  EXPECT_EQ(table.FindKeywordValue(u"absent"), u"*REMOVE*");
  table.SetKeywordValue(u"k1", u"w");  // a table of 32766 entries never fails
  // This call makes the table full but does not fail itself, because there were 32766 entries when
  // it began.
  table.SetKeywordValue(u"last", u"x");
  ASSERT_EQ(table.Count(), 32767);

  EXPECT_TRUE(
      testing::FailsWith(ErrorKind::Overflow, [&] { table.SetKeywordValue(u"k2", u"y|z"); }));
  EXPECT_EQ(table.Entry(2).values, u"y|z");  // stored before the failure
  EXPECT_EQ(table.Entry(2).nextValue, 1);

  // The key sits at entry 2, yet the lookup fails: in a full table even a key near the front
  // cannot be read.
  EXPECT_TRUE(testing::FailsWith(ErrorKind::Overflow, [&] { table.FindKeywordValue(u"k2"); }));
  EXPECT_EQ(table.Entry(2).nextValue, 2);  // advanced before the failure

  // Each failure names the key it was called with.
  const std::optional<Error> set = testing::Caught([&] { table.SetKeywordValue(u"new", u"n"); });
  ASSERT_TRUE(set.has_value());
  EXPECT_EQ(set->kind(), ErrorKind::Overflow);
  EXPECT_EQ(set->context().key, "new");
  // A new key is not added to a full table, unlike the new values for "k2", which were stored.
  EXPECT_EQ(table.Count(), 32767);
  const std::optional<Error> found = testing::Caught([&] { table.FindKeywordValue(u"ne\u00fc"); });
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->kind(), ErrorKind::Overflow);
  // The error carries the key as UTF-8, so U+00FC appears as the two bytes C3 BC.
  EXPECT_EQ(found->context().key, "ne\xc3\xbc");
  EXPECT_STREQ(found->what(),
               "Overflow: key \"ne\xc3\xbc\": keyword table scan passes entry 32767");

  // Clearing takes the table out of the full state, and the same key can then be set and read.
  table.Clear();
  table.SetKeywordValue(u"new", u"n");
  EXPECT_EQ(table.FindKeywordValue(u"new"), u"n");
}

}  // namespace
}  // namespace pelm::detail
