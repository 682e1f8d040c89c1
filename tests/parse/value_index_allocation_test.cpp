#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include <new>
#include <string>

#include "support/failing_allocator.hpp"

namespace pelm {
namespace {

// A search that runs out of memory while it builds its index for repeated searches leaves an
// object that answers the next searches as before.
TEST(ValueIndexAllocation, AFailedBuildIsNotUsed) {
  for (long failAt = 0;; ++failAt) {
    SCOPED_TRACE("allocation " + std::to_string(failAt) + " fails");
    PELMXML object;
    object.AddInput(u"<JMF>");
    for (int n = 1; n <= 60; ++n)
      object.AddInput(FromUtf8("<Item ID=\"k" + std::to_string(n) + "\"/>"));
    object.AddInput(u"</JMF>");
    object.Parse();
    ASSERT_EQ(object.GetNodePointer(0, 0, 1, u"JMF.Item", u"ID", u"k1"), 2);

    bool failed = false;
    {
      testing::FailingAllocation failing(failAt);
      try {
        object.GetNodePointer(0, 0, 1, u"JMF.Item", u"ID", u"k2");
      } catch (const std::bad_alloc&) {
        failed = true;
      }
    }
    for (int n = 1; n <= 60; n += 7) {
      EXPECT_EQ(
          object.GetNodePointer(0, 0, 1, u"JMF.Item", u"ID", FromUtf8("k" + std::to_string(n))),
          n + 1);
    }
    if (!failed || ::testing::Test::HasFailure()) break;
  }
}

}  // namespace
}  // namespace pelm
