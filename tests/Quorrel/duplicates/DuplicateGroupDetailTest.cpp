/*
 * Covers what the detail pane shows for one duplicate group: hard-linked paths gathered by object,
 * path rows relative to a shared folder, the reclaim and copy texts, identifier tokens, and the
 * state badge of each file. Most tests work on fixture groups held in memory. DuplicateRecheckTest
 * uses real files instead: it observes a file, alters the disk, reads the path again, and compares
 * the two observations.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <filesystem>

#include "platform/text/AccessibilityIdentifierToken.h"
#include "Quorrel/duplicates/DuplicateDisplayedFileState.h"
#include "Quorrel/duplicates/DuplicateGroupTexts.h"
#include "Quorrel/duplicates/DuplicateMemberObjectGroup.h"
#include "Quorrel/duplicates/DuplicateMemberPathRow.h"
#include "core/analysis/duplicates/LocalDuplicateFileMetadataReader.h"
#include "tests/Quorrel/duplicates/DuplicateGroupFixtures.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel::testing {
namespace {

TEST(DuplicateGroupDetailTest, HardLinkedPathsGatherUnderOneObjectWithTheirCaption) {
  // Two objects with four paths between them. The second is given 0 disk links and is expected to
  // report 3, the number of its paths. An object's id is its first path.
  const auto group = duplicateTestGroup("duplicate-000001", 1'000'000,
                                        {{{"/r/a.bin"}},
                                         {{"/r/x/b.bin", "/r/x/c.bin", "/r/y/d.bin"}, 0, 2'000'000}});
  const auto members = DuplicateMemberObjectGroup::of(group);
  ASSERT_EQ(members.size(), 2U);
  EXPECT_EQ(members[0].id, "/r/a.bin");
  EXPECT_EQ(members[1].id, "/r/x/b.bin");
  EXPECT_EQ(members[1].diskLinkCount, 3);
  EXPECT_EQ(sharedObjectCaption(members[1]),
            "1 file on disk \u00B7 3 linked paths \u00B7 allocated 2 MB once \u2014 deleting one path does not free space");
  // The index counts from zero and the text from one.
  EXPECT_EQ(linkedPathPosition(1, members[1]), "path 2 of 3 linked paths");

  // Siblings are the other paths of the same object, without the path asked about. An object with
  // one path, no selection and an unknown path all give an empty set.
  EXPECT_EQ(linkedSiblingPaths(std::string("/r/x/c.bin"), members), (std::set<std::string>{"/r/x/b.bin", "/r/y/d.bin"}));
  EXPECT_TRUE(linkedSiblingPaths(std::string("/r/a.bin"), members).empty());
  EXPECT_TRUE(linkedSiblingPaths(std::nullopt, members).empty());
  EXPECT_TRUE(linkedSiblingPaths(std::string("/elsewhere"), members).empty());
}

TEST(DuplicateGroupDetailTest, LinkedSummaryNamesTheDiskCountOnlyWhenItIsLarger) {
  struct Case {
    std::vector<std::string> paths;
    std::uint32_t diskLinks;
    std::string summary;
  };
  // The disk count is added only when it exceeds the paths found, as with 3 links for two paths.
  // When both are 3 the parenthesis is omitted.
  const Case cases[] = {
      {{"/a", "/b"}, 3, "2 linked paths in this scan (3 on disk)"},
      {{"/a"}, 2, "1 linked path in this scan (2 on disk)"},
      {{"/a", "/b", "/c"}, 3, "3 linked paths"},
  };
  for (const Case& c : cases) {
    const auto group = duplicateTestGroup("g", 10, {{c.paths, c.diskLinks}});
    EXPECT_EQ(linkedPathSummary(DuplicateMemberObjectGroup::of(group).front()), c.summary);
  }
}

TEST(DuplicateGroupDetailTest, PathRowsAreWrittenBelowTheSharedFolder) {
  // The folders are /home/u/photos, /home/u/photos/2020 and /home/u, so they share /home/u. Each
  // remainder is the folder below that point, and a file lying directly in it gets ".".
  const auto rows = memberPathRows({"/home/u/photos/a.jpg", "/home/u/photos/2020/b.jpg", "/home/u/c.jpg"});
  EXPECT_EQ(rows.commonParent, "/home/u");
  ASSERT_EQ(rows.rows.size(), 3U);
  EXPECT_EQ(rows.rows[0], (DuplicateMemberPathRow{"/home/u/photos/a.jpg", "a.jpg", "photos"}));
  EXPECT_EQ(rows.rows[1].directoryRemainder, "photos/2020");
  EXPECT_EQ(rows.rows[2].directoryRemainder, ".");

  // Only "/" shared, a single path, a shared folder that is a name prefix only.
  EXPECT_EQ(commonParentDirectory({"/a", "/b"}), std::nullopt);
  // A lone path has nothing to be relative to, so its row carries the full folder.
  EXPECT_EQ(memberPathRows({"/data/x.bin"}).rows[0].directoryRemainder, "/data");
  // Folders are compared by whole components: "ab" is a prefix of "abc" as text, but both lie in
  // /data.
  EXPECT_EQ(commonParentDirectory({"/data/ab", "/data/abc"}), "/data");
  // Two rows for the same path collapse into one entry.
  EXPECT_EQ(memberPathRowsByPath({{"/p", "p", "."}, {"/p", "p", "/"}}).size(), 1U);
}

TEST(DuplicateGroupDetailTest, GroupTextsReportReclaimCopiesAndSharing) {
  const auto unmeasured = duplicateTestGroup("g", 1'000'000, {{{"/a"}}, {{"/b"}}}, std::nullopt, 3'000'000);
  EXPECT_EQ(duplicateReclaimText(unmeasured), "Frees up to 3 MB (not measured)");
  EXPECT_EQ(duplicateCopySummaryText(unmeasured, 2), "2 copies \u00B7 1 MB each");

  // A negative amount is shown as zero instead of as a negative saving.
  const auto negative = duplicateTestGroup("g", 10, {{{"/a"}}, {{"/b"}}}, DuplicatePhysicalAllocation{0, -5});
  EXPECT_EQ(duplicateReclaimText(negative), "Frees Zero KB");

  // Three objects count as 3 copies, while their 1 + 2 + 2 paths make 5. The allocation's first
  // number is what is already shared, the second what deleting would free.
  const auto linked = duplicateTestGroup("g", 1'000'000, {{{"/a"}}, {{"/b", "/c"}}, {{"/d", "/e"}}},
                                         DuplicatePhysicalAllocation{500'000, 2'000'000});
  EXPECT_EQ(duplicatePathCount(linked), 5);
  EXPECT_EQ(duplicateCopySummaryText(linked, duplicatePathCount(linked)),
            "3 copies \u00B7 1 MB each \u00B7 5 paths including hard links \u00B7 500 KB already shared on disk");
  EXPECT_EQ(duplicateGroupAccessibilityLabel(linked), "Frees 2 MB, 3 exact copies, 1 MB each");
}

TEST(DuplicateGroupDetailTest, IdentifierTokensKeepLettersAndDigitsOfAnyScript) {
  // Every character that is not a letter or digit becomes a hyphen, and hyphens at either end are
  // trimmed. Inner runs are kept, so "x--y" stays as it is. If nothing remains, the token is
  // "item".
  const std::pair<std::string, std::string> cases[] = {
      {"report.pdf", "report-pdf"}, {"a b", "a-b"},         {"__init__", "init"},
      {"...", "item"},              {"", "item"},           {"Привет 2024", "Привет-2024"},
      {"x--y", "x--y"},             {"caf\u00E9", "caf\u00E9"}, {"/Volumes/Data", "Volumes-Data"},
  };
  for (const auto& [name, token] : cases) {
    EXPECT_EQ(accessibilityIdentifierToken(name), token) << name;
  }
}

// Re-checks of real files, read as the window reads them.
class DuplicateRecheckTest : public ::testing::Test {
 protected:
  DuplicatePathObservation observe(const std::string& path) {
    auto observed = reader.metadataOfOpenFile(path, folder.path());
    EXPECT_TRUE(observed.has_value()) << path;
    return *observed;
  }
  // Reads the path again under the same root as observe did, so a difference comes from the disk
  // and not from the way of reading.
  DuplicateDisplayedFileState recheck(const DuplicatePathObservation& analysed) {
    return displayedFileState(analysed, reader.metadataOfOpenFile(analysed.path, folder.path()));
  }

  TemporaryDirectory folder;
  LocalDuplicateFileMetadataReader reader;
};

TEST_F(DuplicateRecheckTest, DeletedReplacedAndTouchedCopiesShowTheirState) {
  const auto kept = observe(folder.writeFile("kept.bin", "same"));
  const auto deleted = observe(folder.writeFile("deleted.bin", "same"));
  const auto replaced = observe(folder.writeFile("replaced.bin", "same"));
  const auto touched = observe(folder.writeFile("touched.bin", "same"));
  std::filesystem::remove(deleted.path);
  std::filesystem::remove(replaced.path);
  // Created before the replacement so that it can take up an inode number just freed, which some
  // filesystems hand out again at once.
  folder.writeFile("placeholder.bin", "hold the old inode");
  // The same length as before, four bytes, so the size cannot give the replacement away.
  folder.writeFile("replaced.bin", "SAME");
  // Changes only the timestamps; content, size and inode stay the same, and the file must still
  // count as changed.
  const struct utimbuf older{1'000'000, 1'000'000};
  ASSERT_EQ(utime(touched.path.c_str(), &older), 0);

  EXPECT_EQ(recheck(kept), DuplicateDisplayedFileState::live);
  EXPECT_EQ(recheck(deleted), DuplicateDisplayedFileState::removed);
  EXPECT_EQ(recheck(replaced), DuplicateDisplayedFileState::changedSinceAnalysis);
  EXPECT_EQ(recheck(touched), DuplicateDisplayedFileState::changedSinceAnalysis);
  EXPECT_EQ(badgeText(recheck(deleted)), "Removed");
}

TEST_F(DuplicateRecheckTest, APathThroughASymbolicLinkOrOutsideTheRootIsRemoved) {
  std::filesystem::create_directory(folder / "real");
  auto analysed = observe(folder.writeFile("real/copy.bin", "data"));
  std::filesystem::create_directory_symlink(folder / "real", folder / "link");
  // The path now leads to the very same file through a linked directory. It reads as removed
  // because the lookup below the root does not follow symbolic links.
  analysed.path = folder / "link/copy.bin";
  EXPECT_EQ(recheck(analysed), DuplicateDisplayedFileState::removed);

  TemporaryDirectory elsewhere;
  // Read without a root, the file is found. The re-check then asks for it below the fixture's
  // folder, where it does not lie, and gets no observation.
  const auto outside = reader.metadata(elsewhere.writeFile("copy.bin", "data"));
  ASSERT_TRUE(outside.has_value());
  EXPECT_EQ(recheck(*outside), DuplicateDisplayedFileState::removed);
}

TEST(DuplicateDisplayedFileStateTest, OnlyIdentitySizeAndTimesCount) {
  DuplicatePathObservation analysed;
  analysed.identity = {1, 2};
  analysed.logicalBytes = 10;
  analysed.allocatedBytes = 4096;
  analysed.linkCount = 1;
  DuplicatePathObservation fresh = analysed;
  // Allocation, link count and an unknown residency all differ here, and none of them may change
  // the badge.
  fresh.allocatedBytes = 8192;
  fresh.linkCount = 2;
  fresh.residency = DuplicateFileResidency::unknown;
  EXPECT_EQ(displayedFileState(analysed, fresh), DuplicateDisplayedFileState::live);
  // A single nanosecond on the change time is enough to count as changed.
  fresh.changeTime.nanoseconds = 1;
  EXPECT_EQ(displayedFileState(analysed, fresh), DuplicateDisplayedFileState::changedSinceAnalysis);
  // The change time still differs, so this also shows that offline takes precedence over changed.
  fresh.residency = DuplicateFileResidency::offline;
  EXPECT_EQ(displayedFileState(analysed, fresh), DuplicateDisplayedFileState::offline);
  EXPECT_EQ(displayedFileState(analysed, std::unexpected(DuplicateFileReaderError::metadataUnavailable)),
            DuplicateDisplayedFileState::removed);
}

}  // namespace
}  // namespace quorrel::testing
