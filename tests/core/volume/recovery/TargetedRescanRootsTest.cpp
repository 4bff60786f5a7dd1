/*
 * Covers the path arithmetic that decides which directories to rescan. normalize() turns file
 * events into a sorted list of outermost directories, and merge() folds new roots into the pending
 * ones, leaving out what a running scan already covers. Both rest on the containment rule tested
 * first through liesIn(). When too many roots would be pending, the whole list gives way to the
 * scan root.
 */
#include "core/volume/recovery/TargetedRescanRoots.h"

#include <gtest/gtest.h>

#include "platform/fsevents/FileEventFlags.h"

namespace quorrel {
namespace {

using Paths = std::vector<std::string>;

TEST(TargetedRescanRootsTest, ContainmentIsByWholeComponents) {
  EXPECT_TRUE(TargetedRescanRoots::liesIn("/r/a", "/r/a"));
  EXPECT_TRUE(TargetedRescanRoots::liesIn("/r/a/b", "/r/a"));
  // A trailing slash on the root makes no difference to containment.
  EXPECT_TRUE(TargetedRescanRoots::liesIn("/r/a/b", "/r/"));
  EXPECT_TRUE(TargetedRescanRoots::liesIn("/x", "/"));
  // /r/a is a text prefix of /r/ab but not a parent of it, so a plain prefix test would be wrong
  // here.
  EXPECT_FALSE(TargetedRescanRoots::liesIn("/r/ab", "/r/a"));
  EXPECT_FALSE(TargetedRescanRoots::liesIn("/r", "/r/a"));
}

TEST(TargetedRescanRootsTest, MergingDropsCoveredPathsAndReplacesNestedOnes) {
  struct Case {
    const char* name;
    Paths pending;
    Paths added;
    Paths inFlight;
    Paths expected;
  };
  // Surviving pending roots keep their order and a new one goes to the end, so /r/a lands after
  // /r/b once it has replaced /r/a/x and /r/a/y. The limit of 2 applies to the merged result: four
  // separate roots collapse to /r, but /r/a taking the place of /r/a/x leaves two and fits.
  const Case cases[] = {
      {"inside a pending root", {"/r/a"}, {"/r/a/b"}, {}, {"/r/a"}},
      {"inside a running root", {}, {"/r/a/b"}, {"/r/a"}, {}},
      {"a parent of two pending roots", {"/r/a/x", "/r/a/y", "/r/b"}, {"/r/a"}, {}, {"/r/b", "/r/a"}},
      {"a sibling with a common prefix", {"/r/a"}, {"/r/ab"}, {}, {"/r/a", "/r/ab"}},
      {"the limit collapses to the root", {"/r/a", "/r/b"}, {"/r/c", "/r/d"}, {}, {"/r"}},
      {"a replacement does not count against the limit", {"/r/a/x", "/r/b"}, {"/r/a"}, {}, {"/r/b", "/r/a"}},
  };
  for (const Case& testCase : cases) {
    EXPECT_EQ(TargetedRescanRoots::merge(testCase.pending, testCase.added, testCase.inFlight, "/r", 2),
              testCase.expected)
        << testCase.name;
  }
}

TEST(TargetedRescanRootsTest, ThePendingSetHoldsAtMost1024RootsThenBecomesTheScanRoot) {
  Paths added;
  for (int index = 0; index < 1025; ++index) {
    added.push_back("/r/d" + std::to_string(index));
  }
  // Exactly 1024 roots are still kept one by one; the 1025th, added in the next call, collapses
  // them all.
  EXPECT_EQ(TargetedRescanRoots::merge({}, Paths(added.begin(), added.end() - 1), {}, "/r", 1024).size(), 1024U);
  EXPECT_EQ(TargetedRescanRoots::merge({}, added, {}, "/r", 1024), Paths{"/r"});
}

TEST(TargetedRescanRootsTest, EventsNormaliseToSortedOutermostDirectories) {
  const ExclusionRules exclusions({[](std::string_view path) { return path.starts_with("/r/skip"); }});
  // Stands in for the file system lookup. It does not know /r/flagged, so that path can count as a
  // directory through its event flag alone.
  auto isDirectory = [](const std::string& path) { return path == "/r/dir" || path == "/r/dir/sub"; };
  const std::vector<FSDelta> deltas = {
      {"/r/dir/sub", FSDelta::Kind::modified, 0},                          // a directory found by lstat
      {"/r/flagged", FSDelta::Kind::modified, FileEventFlags::itemIsDir},  // a directory by its flag
      {"/r/dir/file", FSDelta::Kind::modified, 0},                         // a file: its parent
      {"/r/dir", FSDelta::Kind::added, 0},
      {"/r/skip/file", FSDelta::Kind::modified, 0},  // excluded
      {"/r/other/file", FSDelta::Kind::modified, 0},
      {"/top", FSDelta::Kind::modified, 0},  // a file at the top: "/"
  };
  // The parent of /top is /, which contains every other directory and absorbs them all.
  EXPECT_EQ(TargetedRescanRoots::normalize(deltas, exclusions, isDirectory), (Paths{"/"}));
  // Cuts off the final delta, so /top has to stay last in the list above.
  const std::vector<FSDelta> withoutTop(deltas.begin(), deltas.end() - 1);
  // /r/dir/file contributes its parent /r/dir, which also absorbs /r/dir/sub; the excluded path
  // adds nothing.
  EXPECT_EQ(TargetedRescanRoots::normalize(withoutTop, exclusions, isDirectory),
            (Paths{"/r/dir", "/r/flagged", "/r/other"}));
}

}  // namespace
}  // namespace quorrel
