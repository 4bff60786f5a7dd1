// A walk page keeps each path as a folder part shared with its neighbours and a name: every step
// must still hand out its path byte for byte, whatever the mix of folders, kinds and odd paths.

#include "core/scanner/WalkPage.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

namespace quorrel {
namespace {

std::string pathOfStep(const OrderedFilesystemEnumerationStep& step) {
  if (const auto* entry = std::get_if<FilesystemEnumerationEntry>(&step)) {
    return entry->path;
  }
  if (const auto* completion = std::get_if<FilesystemDirectoryCompletionCandidate>(&step)) {
    return completion->path;
  }
  if (const auto* issue = std::get_if<DirectoryReadIssue>(&step)) {
    return issue->path;
  }
  return "<no path>";
}

TEST(WalkPageTest, EveryStepHandsOutItsPathExactly) {
  const std::string longName(255, 'n');
  const std::vector<std::string> paths{
      "/root/tree/a",         "/root/tree/b",      "/root/tree",  // a folder's items, then the folder
      "/root/tree/b/c",       "/root/tree/a",      "/",           "relative",
      "./tree//",             "/root/\xFF\xFE/x",  "/root/\xFF\xFE/" + longName,
      "/root/tree/b/c",       "",
  };
  WalkPage page;
  for (std::size_t index = 0; index < paths.size(); ++index) {
    switch (index % 4) {
      case 0: page.addEntry(paths[index], {}, EntrySettlement{}); break;
      case 1: page.addUnstattableEntry(paths[index], EACCES); break;
      case 2: page.addCompletion(paths[index], HardlinkID{1, index}, 1); break;
      default: page.addIssue(paths[index], EIO); break;
    }
  }
  ASSERT_EQ(page.size(), paths.size());
  for (std::size_t index = 0; index < paths.size(); ++index) {
    EXPECT_EQ(pathOfStep(page.step(index)), paths[index]) << "step " << index;
  }
}

TEST(WalkPageTest, AClearedPageStartsAfresh) {
  WalkPage page;
  page.addEntry("/first/folder/item", {}, EntrySettlement{});
  page.clear();
  page.addEntry("/first/folder/other", {}, EntrySettlement{});
  page.addEntry("/second/item", {}, EntrySettlement{});
  ASSERT_EQ(page.size(), 2U);
  EXPECT_EQ(pathOfStep(page.step(0)), "/first/folder/other");
  EXPECT_EQ(pathOfStep(page.step(1)), "/second/item");
}

}  // namespace
}  // namespace quorrel
