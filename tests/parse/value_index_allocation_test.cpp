#include <pelmxml/pelmxml.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

// Every allocation of this program goes through here, so that one of them can be made to fail.
namespace {
long allocationsLeft = -1;  // -1: none fails
}  // namespace

void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  if (allocationsLeft >= 0 && allocationsLeft-- == 0) return nullptr;
  return std::malloc(size == 0 ? 1 : size);
}
void* operator new(std::size_t size) {
  if (void* p = operator new(size, std::nothrow)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }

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
    allocationsLeft = failAt;
    try {
      object.GetNodePointer(0, 0, 1, u"JMF.Item", u"ID", u"k2");
    } catch (const std::bad_alloc&) {
      failed = true;
    }
    allocationsLeft = -1;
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
