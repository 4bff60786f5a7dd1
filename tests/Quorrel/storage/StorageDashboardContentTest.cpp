/*
 * Pins which content the dashboard shows for each pairing of result and loading, and the wording
 * of its sampled line.
 */
#include <gtest/gtest.h>

#include "Quorrel/storage/StorageDashboardContent.h"

namespace quorrel {
namespace {

TEST(StorageDashboardContentTest, AResultWinsOverLoading) {
  // The first argument says a result exists, the second that a load runs; a refresh thus leaves
  // the summary up.
  EXPECT_EQ(storageDashboardContent(true, true), StorageDashboardContent::summary);
  EXPECT_EQ(storageDashboardContent(true, false), StorageDashboardContent::summary);
  EXPECT_EQ(storageDashboardContent(false, true), StorageDashboardContent::loading);
  EXPECT_EQ(storageDashboardContent(false, false), StorageDashboardContent::unavailable);
  EXPECT_EQ(storageSampledLine(std::nullopt), std::nullopt) << "no sampled line without a sample";
  EXPECT_EQ(storageSampledLine("09:41"), "Capacity sampled 09:41");
}

}  // namespace
}  // namespace quorrel
