#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/fsevents/InotifyWatchedFolders.h"

namespace quorrel {
namespace {

bool isAtOrBelow(const std::string& path, const std::string& folder) {
  return path == folder || (path.starts_with(folder) && path[folder.size()] == '/');
}

// Random placements, moves and removals against a plain table of whole paths: every stored
// folder's path must match the table's after each step.
TEST(InotifyWatchedFoldersTest, PathsFollowRandomPlacementsMovesAndRemovals) {
  for (const std::string root : {"/r/root", "/"}) {
    for (unsigned seed = 1; seed <= 20; ++seed) {
      std::mt19937 random(seed);
      const auto pick = [&](std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random); };
      const auto childPath = [&](const std::string& folder, const std::string& name) {
        return folder.ends_with('/') ? folder + name : folder + "/" + name;
      };
      InotifyWatchedFolders folders;
      std::map<int, std::string> model{{1, root}};
      folders.place(1, root, true);
      int nextWatch = 2;
      int nextName = 0;
      for (int step = 0; step < 200; ++step) {
        auto chosen = std::next(model.begin(), static_cast<long>(pick(model.size())));
        const std::string name = "n" + std::to_string(nextName++);
        const int action = static_cast<int>(pick(4));
        if (action <= 1 || chosen->first == 1) {
          const std::string path = childPath(chosen->second, name);
          folders.place(nextWatch, path, true);
          model.emplace(nextWatch++, path);
          continue;
        }
        const std::string from = chosen->second;
        if (action == 2) {
          auto destination = std::next(model.begin(), static_cast<long>(pick(model.size())));
          if (isAtOrBelow(destination->second, from)) {
            continue;
          }
          const std::string to = childPath(destination->second, name);
          folders.move(chosen->first, destination->first, name);
          for (auto& [watch, path] : model) {
            if (isAtOrBelow(path, from)) {
              path = to + path.substr(from.size());
            }
          }
        } else {
          std::vector<InotifyWatchedFolders::Watch> erased = folders.eraseTree(chosen->first);
          std::vector<InotifyWatchedFolders::Watch> expected;
          std::erase_if(model, [&](const auto& entry) {
            if (isAtOrBelow(entry.second, from)) {
              expected.push_back(entry.first);
              return true;
            }
            return false;
          });
          std::ranges::sort(erased);
          ASSERT_EQ(erased, expected) << "seed " << seed << " step " << step;
        }
        ASSERT_EQ(folders.size(), model.size());
        for (const auto& [watch, path] : model) {
          ASSERT_EQ(folders.path(watch), path) << "seed " << seed << " step " << step;
        }
      }
    }
  }
}

TEST(InotifyWatchedFoldersTest, AFolderWhoseParentIsNotStoredKeepsItsWholePath) {
  InotifyWatchedFolders folders;
  folders.place(1, "/r", true);
  folders.place(2, "/r/unwatched/inner", true);
  folders.place(3, "/r/unwatched/inner/deeper", true);
  folders.place(4, "/elsewhere", true);
  EXPECT_EQ(folders.path(2), "/r/unwatched/inner");
  EXPECT_EQ(folders.path(3), "/r/unwatched/inner/deeper");
  EXPECT_EQ(folders.path(4), "/elsewhere");
  EXPECT_EQ(folders.path(5), std::nullopt);
}

// Arrivals one after another whose paths share more or less, with doubled and trailing slashes:
// each finds its parent, and is found by its plain path.
TEST(InotifyWatchedFoldersTest, ArrivalsFindTheirParentsWhateverPathCameBefore) {
  const std::vector<std::pair<std::string, std::string>> arrivals{
      {"/r", "/r"},           {"/r/ab", "/r/ab"},       {"/r/a", "/r/a"},         {"/r/a//b/", "/r/a/b"},
      {"/r/abc", "/r/abc"},   {"/r/abc/d", "/r/abc/d"}, {"/r/a/b/c", "/r/a/b/c"}, {"/r/a/bc", "/r/a/bc"},
      {"//r/ab/e", "/r/ab/e"}};
  InotifyWatchedFolders folders;
  int watch = 0;
  for (const auto& [arrivalPath, plainPath] : arrivals) {
    folders.place(++watch, arrivalPath, false);
  }
  watch = 0;
  for (const auto& [arrivalPath, plainPath] : arrivals) {
    ++watch;
    EXPECT_EQ(folders.watchAt(plainPath), watch) << arrivalPath;
  }
  // Linked to their parents: a move of "/r/a" carries them.
  folders.move(3, 2, "moved");
  EXPECT_EQ(folders.path(7), "/r/ab/moved/b/c");
  EXPECT_EQ(folders.path(8), "/r/ab/moved/bc");
  EXPECT_EQ(folders.path(9), "/r/ab/e");
}

TEST(InotifyWatchedFoldersTest, AStoredFolderMovesOnlyWhenReplaced) {
  InotifyWatchedFolders folders;
  folders.place(1, "/r", true);
  folders.place(2, "/r/newer", true);
  folders.place(3, "/r/newer/inner", true);
  folders.place(2, "/r/older", false);
  EXPECT_EQ(folders.path(3), "/r/newer/inner");
  folders.place(2, "/r/newest", true);
  EXPECT_EQ(folders.path(3), "/r/newest/inner");
  // Placed below itself (stale paths), it keeps its whole path rather than make a loop.
  folders.place(2, "/r/newest/inner/self", true);
  EXPECT_EQ(folders.path(2), "/r/newest/inner/self");
  EXPECT_EQ(folders.path(3), "/r/newest/inner/self/inner");
}

// A folder replaced at its place (its removal not read yet) gives the place to the newer one;
// forgetting the older leaves the newer, and folders below a forgotten one keep their paths.
TEST(InotifyWatchedFoldersTest, AReplacedFolderGivesItsPlaceToTheNewerOne) {
  InotifyWatchedFolders folders;
  folders.place(1, "/r", true);
  folders.place(2, "/r/a", true);
  folders.place(3, "/r/a/kept", true);
  folders.place(4, "/r/a", true);
  folders.place(5, "/r/a/inner", true);
  folders.erase(2);
  EXPECT_EQ(folders.path(4), "/r/a");
  EXPECT_EQ(folders.path(5), "/r/a/inner");
  EXPECT_EQ(folders.path(3), "/r/a/kept");
  ASSERT_EQ(folders.watchAt("/r/a"), 4);
  folders.move(4, 1, "b");
  EXPECT_EQ(folders.path(5), "/r/b/inner");
  EXPECT_EQ(folders.watchAt("/r/missing"), std::nullopt);
  EXPECT_TRUE(folders.eraseTree(9).empty());
}

}  // namespace
}  // namespace quorrel
