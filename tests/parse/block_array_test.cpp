/*
 * Fills a block array with values computed from the index, so that a lost or stale element shows
 * up as a wrong number. Addresses are compared too, since elements must stay put while the array
 * grows and after a cut. With Small the blocks end at 4, 8, 16, 32 and then every 32.
 */
#include "parse/block_array.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace pelm::detail {
namespace {

// Small blocks, so that the graded blocks and the full ones after them are all passed.
using Small = BlockArray<std::uint32_t, 5, 2>;  // blocks of 4, 4, 8, 16, then 32

TEST(BlockArray, ElementsStayWhereTheyWentInAcrossEveryBlockSize) {
  Small array;
  std::vector<const std::uint32_t*> where;
  for (std::uint32_t i = 0; i < 200; ++i) where.push_back(&array.push_back(i * 3));
  ASSERT_EQ(array.size(), 200u);
  for (std::uint32_t i = 0; i < 200; ++i) {
    EXPECT_EQ(array[i], i * 3) << i;
    EXPECT_EQ(&array[i], where[i]) << i;
  }
  // Runs are contiguous, in order, and end at the block ends.
  std::vector<std::size_t> starts;
  std::size_t next = 3;
  array.ForEachRun(3, 150, [&](const std::uint32_t* run, std::size_t first, std::size_t n) {
    EXPECT_EQ(first, next);
    for (std::size_t k = 0; k < n; ++k) EXPECT_EQ(run[k], (first + k) * 3);
    starts.push_back(first);
    next = first + n;
  });
  EXPECT_EQ(next, 150u);
  // The run from 3 holds one element, as the first block ends at 4; the run from 128 stops at 150,
  // short of its block end at 160.
  EXPECT_EQ(starts, (std::vector<std::size_t>{3, 4, 8, 16, 32, 64, 96, 128}));
}

TEST(BlockArray, TruncateAndReuseWriteIntoTheBlocksKept) {
  for (std::size_t cut : {0u, 3u, 4u, 7u, 8u, 16u, 31u, 32u, 33u, 70u}) {
    Small array;
    for (std::uint32_t i = 0; i < 100; ++i) array.push_back(i);
    const std::uint32_t* kept = &array[cut];
    array.Truncate(cut);
    for (std::uint32_t i = static_cast<std::uint32_t>(cut); i < 120; ++i) array.push_back(i + 1000);
    EXPECT_EQ(&array[cut], kept) << cut;
    for (std::uint32_t i = 0; i < 120; ++i) EXPECT_EQ(array[i], i < cut ? i : i + 1000) << cut;
  }
  Small array;
  for (std::uint32_t i = 0; i < 50; ++i) array.push_back(i);
  array.Reuse();
  EXPECT_TRUE(array.empty());
  for (std::uint32_t i = 0; i < 10; ++i) array.push_back(i + 7);
  // Ten elements reach into the third block, 8 to 15, so the pushes up to 40 pass the block ends
  // at 16 and 32 after the release.
  array.ReleaseSpare();
  for (std::uint32_t i = 0; i < 10; ++i) EXPECT_EQ(array[i], i + 7);
  for (std::uint32_t i = 10; i < 40; ++i) array.push_back(i + 7);
  for (std::uint32_t i = 0; i < 40; ++i) EXPECT_EQ(array[i], i + 7);
}

}  // namespace
}  // namespace pelm::detail
