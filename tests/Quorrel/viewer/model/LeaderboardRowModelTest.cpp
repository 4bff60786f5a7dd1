/*
 * Checks how a leaderboard row is built from a file's node and path: its rank, the values taken
 * from the node and the breadcrumb of folders between the shown folder and the file.
 */
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "Quorrel/viewer/model/LeaderboardRowModel.h"

namespace quorrel {
namespace {

TEST(LeaderboardRowModelTest, BreadcrumbsRelativeToTheShownFolder) {
  // With base /Users/a and depth 3, b/c/d/e has four folders, so the first stays, dots stand for
  // the middle and the last 3 - 2 = 1 remains: b/.../e. Depth 5 keeps the last three, depth 1 just
  // the innermost folder, and 0 or less gives nothing. /Users/ab shares letters with the base but
  // does not lie below it, so its breadcrumb counts from the top.
  const std::vector<std::tuple<std::string, std::string, std::int64_t, std::string>> cases{
      {"/Users/a/x.bin", "/Users/a", 3, ""},
      {"/Users/a/b/c/x.bin", "/Users/a", 3, "b/c"},
      {"/Users/a/b/c/d/e/x.bin", "/Users/a", 3, "b/.../e"},
      {"/Users/a/b/c/d/e/x.bin", "/Users/a/", 3, "b/.../e"},
      {"/Volumes/Disk/x.dmg", "/", 3, "Volumes/Disk"},
      {"/Users/ab/x.bin", "/Users/a", 3, "Users/ab"},
      {"/r/b/c/d/x", "/r", 1, "d"},
      {"/r/a/b/c/d/e/f/x", "/r", 5, "a/.../d/e/f"},
      {"/r/a/b/x", "/r", 0, ""},
      {"/r/a/b/x", "/r", -2, ""},
  };
  for (const auto& [path, base, depth, expected] : cases) {
    EXPECT_EQ(LeaderboardRowModel::breadcrumbOf(path, base, depth), expected) << path << " below " << base;
  }
}

TEST(LeaderboardRowModelTest, RowsRankFromOneInEntryOrder) {
  const IndexNode big("big.mov", 900, Timestamp(std::chrono::seconds(5)), NodeKind::file, std::nullopt);
  const IndexNode small("s.txt", 0, Timestamp{}, NodeKind::file, std::nullopt);
  const auto rows = LeaderboardRowModel::rows({{big, "/r/a/big.mov"}, {small, "/r/s.txt"}}, "/r", 3);
  ASSERT_EQ(rows.size(), 2U);
  EXPECT_EQ(rows[0], (LeaderboardRowModel{1, "/r/a/big.mov", "big.mov", 900, Timestamp(std::chrono::seconds(5)), "a", 7}));
  EXPECT_EQ(rows[1].rank, 2);
  // The file lies directly in the shown folder, so there is no folder to name.
  EXPECT_EQ(rows[1].breadcrumb, "");
}

}  // namespace
}  // namespace quorrel
