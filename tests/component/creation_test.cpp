#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

namespace pelm {
namespace {

TEST(Creation, NewObjectHasAnEmptyMessage) {
  PELMXML object;
  EXPECT_EQ(object.MessageLineCount(), 0);
  EXPECT_EQ(object.MessageLine(1), u"");
  EXPECT_EQ(object.MessageLine(0), u"");
}

}  // namespace
}  // namespace pelm
