// A walk page keeps each path as a folder part shared with its neighbours and a name: every step
// must still hand out its path byte for byte, whatever the mix of folders, kinds and odd paths.

#include "core/scanner/WalkPage.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <limits>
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

// Far more text than a page starts with room for: what it held before each growth stays whole.
TEST(WalkPageTest, APageFullOfLongPathsHandsEachOutWhole) {
  WalkPage page;
  std::vector<std::string> paths;
  for (std::size_t index = 0; index < WalkPage::capacity; ++index) {
    const std::string folder = "/root/" + std::string(200, static_cast<char>('a' + index / 2 % 26)) + "/";
    const std::string name = std::to_string(index) + std::string(250, 'n');
    page.addListedEntry(index / 2 + 1, folder, name, {}, EntrySettlement{});
    paths.push_back(folder + name);
  }
  ASSERT_EQ(page.size(), paths.size());
  for (std::size_t index = 0; index < paths.size(); ++index) {
    EXPECT_EQ(pathOfStep(page.step(index)), paths[index]) << "step " << index;
  }
}

TEST(WalkPageTest, AListingsEntriesKeepTheirFolderAcrossOtherStepsAndListings) {
  // Listings 1 and 2 have folders of one length; other steps between them change the folder held.
  struct Step {
    std::uint64_t listing;  // 0: an issue at `folder` + `name`, not a listed entry
    std::string folder;
    std::string name;
  };
  const std::vector<Step> steps{
      {1, "/root/aa/", "x"}, {1, "/root/aa/", "y"}, {0, "/root/", "bb"}, {1, "/root/aa/", "z"},
      {2, "/root/bb/", "x"}, {0, "/root/aa/", "w"}, {2, "/root/bb/", "y"}, {1, "/root/aa/", "v"},
  };
  WalkPage page;
  for (const Step& step : steps) {
    if (step.listing == 0) {
      page.addIssue(step.folder + step.name, EIO);
    } else {
      page.addListedEntry(step.listing, step.folder, step.name, {}, EntrySettlement{});
    }
  }
  ASSERT_EQ(page.size(), steps.size());
  for (std::size_t index = 0; index < steps.size(); ++index) {
    EXPECT_EQ(pathOfStep(page.step(index)), steps[index].folder + steps[index].name) << "step " << index;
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

// Each kind keeps only the fields it hands out, side by side in one record: a page mixing kinds
// must hand every step back as it was added.
TEST(WalkPageTest, EveryKindHandsBackWhatItWasGiven) {
  struct stat record {};
  record.st_ino = 42;
  record.st_mode = S_IFDIR | 0755;
  const std::vector<EntrySettlement> settlements{
      {.descend = true, .tracksCompletion = true, .filesystemIdentity = HardlinkID{7, 42}},
      {.descend = false, .tracksCompletion = true, .filesystemIdentity = std::nullopt},
      {.descend = false, .tracksCompletion = false, .filesystemIdentity = HardlinkID{0, 0}},
  };
  WalkPage page;
  for (const EntrySettlement& settlement : settlements) {
    page.addEntry("/tree/entry", record, settlement);
    page.addCompletion("/tree/done", HardlinkID{9, std::numeric_limits<std::uint64_t>::max()}, 1234567);
    page.addUnstattableEntry("/tree/gone", ENOENT);
    page.addIssue("/tree/locked", EACCES);
  }
  page.addFinished();
  ASSERT_EQ(page.size(), 4 * settlements.size() + 1);
  for (std::size_t index = 0; index < settlements.size(); ++index) {
    const std::size_t first = 4 * index;
    const OrderedFilesystemEnumerationStep entryStep = page.step(first);
    const auto* entry = std::get_if<FilesystemEnumerationEntry>(&entryStep);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->presettled, settlements[index]) << "settlement " << index;
    ASSERT_TRUE(entry->statBuffer.has_value());
    EXPECT_EQ(entry->statBuffer->st_ino, 42u);
    const OrderedFilesystemEnumerationStep completionStep = page.step(first + 1);
    const auto* completion = std::get_if<FilesystemDirectoryCompletionCandidate>(&completionStep);
    ASSERT_NE(completion, nullptr);
    EXPECT_EQ(completion->filesystemIdentity, (HardlinkID{9, std::numeric_limits<std::uint64_t>::max()}));
    EXPECT_EQ(completion->representedNodeCount, 1234567);
    const OrderedFilesystemEnumerationStep unstattableStep = page.step(first + 2);
    const auto* unstattable = std::get_if<FilesystemEnumerationEntry>(&unstattableStep);
    ASSERT_NE(unstattable, nullptr);
    EXPECT_FALSE(unstattable->statBuffer.has_value());
    EXPECT_EQ(unstattable->statError, ENOENT);
    const OrderedFilesystemEnumerationStep issueStep = page.step(first + 3);
    const auto* issue = std::get_if<DirectoryReadIssue>(&issueStep);
    ASSERT_NE(issue, nullptr);
    EXPECT_EQ(issue->error.errorNumber, EACCES);
  }
  EXPECT_TRUE(std::holds_alternative<EnumerationFinished>(page.step(page.size() - 1)));
  EXPECT_TRUE(page.endsWalk());
}

// An lstat record with every byte set, then the fields a scan reads given `value`'s extremes.
struct stat fullRecord(std::int64_t value, std::uint32_t nanoseconds) {
  struct stat statBuffer;
  std::memset(&statBuffer, 0xA5, sizeof statBuffer);
  statBuffer.st_dev = static_cast<dev_t>(value);
  statBuffer.st_ino = static_cast<ino_t>(value);
  statBuffer.st_nlink = static_cast<nlink_t>(value);
  statBuffer.st_size = value;
  statBuffer.st_blocks = value;
  statBuffer.st_atim = {value, nanoseconds};
  statBuffer.st_mtim = {value, nanoseconds};
  statBuffer.st_mode = static_cast<mode_t>(value);
  statBuffer.st_uid = static_cast<uid_t>(value);
  statBuffer.st_gid = static_cast<gid_t>(value);
  return statBuffer;
}

// An entry's record keeps every field a scan reads, whatever its value, and hands the others out
// as zero, so two walks of the same items compare equal byte for byte.
TEST(WalkPageTest, AnEntryHandsOutTheFieldsAScanReadsAndZeroElsewhere) {
  struct stat rootRecord {};
  ASSERT_EQ(lstat("/", &rootRecord), 0);
  const std::vector<struct stat> records{rootRecord, fullRecord(std::numeric_limits<std::int64_t>::max(), 999'999'999),
                                         fullRecord(-1, 0), fullRecord(std::numeric_limits<std::int64_t>::min(), 1)};
  WalkPage page;
  for (const struct stat& record : records) {
    page.addEntry("/item", record, EntrySettlement{});
  }
  for (std::size_t index = 0; index < records.size(); ++index) {
    const struct stat& in = records[index];
    struct stat expected;
    std::memset(&expected, 0, sizeof expected);
    expected.st_dev = in.st_dev;
    expected.st_ino = in.st_ino;
    expected.st_nlink = in.st_nlink;
    expected.st_size = in.st_size;
    expected.st_blocks = in.st_blocks;
    expected.st_atim = in.st_atim;
    expected.st_mtim = in.st_mtim;
    expected.st_mode = in.st_mode;
    expected.st_uid = in.st_uid;
    expected.st_gid = in.st_gid;
    const OrderedFilesystemEnumerationStep step = page.step(index);
    const auto* entry = std::get_if<FilesystemEnumerationEntry>(&step);
    ASSERT_NE(entry, nullptr);
    ASSERT_TRUE(entry->statBuffer.has_value());
    EXPECT_EQ(std::memcmp(&*entry->statBuffer, &expected, sizeof expected), 0) << "record " << index;
  }
}

}  // namespace
}  // namespace quorrel
