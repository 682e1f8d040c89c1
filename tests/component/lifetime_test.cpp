// Objects are created and released in large numbers, on success and failure paths alike. The
// sanitizer build runs this under LeakSanitizer, which fails the test program on any leak.
#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include "support/fails_with.hpp"
#include "support/number.hpp"

#include <memory>
#include <string>
#include <vector>

namespace pelm {
namespace {

using testing::FailsWith;
using testing::Number;

// Fills every table of the object, and runs a failing call of each kind that can fail midway.
void Exercise(PELMXML& object, int n) {
  object.SetKeywordValue(u"Query.ID", Number(n));
  object.SetKeywordValue(u"Item.Name", u"a|b|c");
  object.Build(u"",
               StringArray::Lines({u"<JMF>", u" <Query [ID=]>", u"BODY", u" </Query>", u"</JMF>"}));
  object.Build(u"BODY", StringArray::Lines({u"<Item [Name=]/>", u"<Item [Name=]/>"}));
  EXPECT_TRUE(FailsWith(ErrorKind::InvalidArgument,
                        [&] { object.Build(u"BODY", StringArray::Lines({u"[Missing=]"})); }));
  for (std::int16_t line = 1; line <= object.MessageLineCount(); ++line) {
    object.AddInput(object.MessageLine(line));
  }
  object.Parse();
  EXPECT_EQ(object.NodeValue(0, 0, 1, u"*Query", u"ID"), Number(n));
  EXPECT_EQ(object.AttributeNames(0, 0, 2, u"JMF.Query.Item", u""), u"Name");
  object.ClearInput();
  EXPECT_TRUE(FailsWith(ErrorKind::Index, [&] { object.NodeValue(0, 0, 1, u"*Query", u"ID"); }));
}

TEST(Lifetime, ManyObjectsCreatedFilledAndReleasedOneAfterAnother) {
  for (int n = 0; n < 2000; ++n) {
    PELMXML object;
    Exercise(object, n);
  }
  // A new object sees nothing of those before it.
  PELMXML fresh;
  EXPECT_EQ(fresh.MessageLineCount(), 0);
  EXPECT_EQ(fresh.NodeSlotCount(), 0);
  EXPECT_EQ(fresh.GetNodePointer(0, 0, 1, u"*", u""), 0);
}

TEST(Lifetime, ObjectsSideBySideKeepTheirOwnTablesAndReleaseInAnyOrder) {
  std::vector<std::unique_ptr<PELMXML>> objects;
  for (int n = 0; n < 200; ++n) {
    objects.push_back(std::make_unique<PELMXML>());
    Exercise(*objects.back(), n);
  }
  for (int n = 0; n < 200; n += 2) objects[static_cast<std::size_t>(n)].reset();
  for (int n = 1; n < 200; n += 2) {
    PELMXML& object = *objects[static_cast<std::size_t>(n)];
    EXPECT_EQ(object.MessageLineCount(), 7);
    EXPECT_EQ(object.MessageLine(3), u"<Query ID=\"" + Number(n) + u"\">\r\n");
  }
}

}  // namespace
}  // namespace pelm
