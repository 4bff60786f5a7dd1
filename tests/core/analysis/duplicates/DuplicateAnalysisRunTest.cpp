/*
 * Drives the duplicate analysis over a fake disk, where each file's content, allocation, device,
 * residency and failures are set by the test. runOn builds a snapshot per root, runs the analysis
 * and collects the progress reports, and the tests compare groups, issues and counts with exact
 * expectations. The configuration uses samples of 4 bytes and blocks of 3, so the ranges read can
 * be traced by hand. The last tests call single steps directly: the ranking of groups, the bound
 * on reclaimable space and the walk of a snapshot.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/analysis/duplicates/DuplicateAnalysisCalculator.h"
#include "tests/core/analysis/duplicates/DuplicateTestSupport.h"
#include "tests/core/analysis/duplicates/FakeDuplicateDisk.h"

namespace quorrel {
namespace {

using testing::FakeDuplicateDisk;
using testing::FakeFile;
using Code = DuplicateAnalysisIssueCode;
using Stage = DuplicateVerificationRange::Stage;

// Small samples and blocks, so that a few bytes take every road of the verification.
DuplicateAnalysisConfiguration smallSteps() {
  // Intervals of 1 make the run poll for cancellation and report progress as often as it can,
  // which the cancellation test relies on to stop at a chosen poll.
  DuplicateAnalysisConfiguration configuration;
  configuration.sampleBytes = 4;
  configuration.verificationBlockBytes = 3;
  configuration.cancellationCheckInterval = 1;
  configuration.progressInterval = 1;
  return configuration;
}

struct RunOutcome {
  std::expected<DuplicateAnalysisResult, DuplicateAnalysisError> result;
  std::vector<DuplicateAnalysisProgress> progress;
};

// unavailable maps a root path to the message to report for it; such a root still gets a snapshot
// here, as the others do.
RunOutcome runOn(const FakeDuplicateDisk& disk, const std::vector<std::string>& roots,
          const DuplicateAnalysisConfiguration& configuration = smallSteps(),
          const std::function<bool()>& isCancelled = testing::kRunning,
          const std::unordered_map<std::string, std::string>& unavailable = {}) {
  std::vector<DuplicateAnalysisRootSnapshot> snapshots;
  for (const std::string& root : roots) {
    snapshots.push_back({root, disk.snapshot(root)});
  }
  RunOutcome run;
  run.result = DuplicateAnalysisCalculator::analyze(
      snapshots, unavailable, configuration, disk.readers(),
      [&](const DuplicateAnalysisProgress& progress) { run.progress.push_back(progress); }, isCancelled);
  return run;
}

// Joins the paths of a group's objects into one list, in order. Hard links of one object stay next
// to each other, so the order of objects and of paths is checked at once.
std::vector<std::vector<std::string>> pathsOf(const DuplicateAnalysisResult& result) {
  std::vector<std::vector<std::string>> groups;
  for (const VerifiedDuplicateGroup& group : result.groups) {
    std::vector<std::string> paths;
    for (const DuplicateCandidateObject& object : group.objects) {
      paths.insert(paths.end(), object.paths.begin(), object.paths.end());
    }
    groups.push_back(paths);
  }
  return groups;
}

// A failed run also gives an empty list, so a test must first assert that there is a result before
// it reads anything into the absence of issues.
std::vector<DuplicateAnalysisIssue> issuesOf(const RunOutcome& run) {
  return run.result ? run.result->coverage.issues : std::vector<DuplicateAnalysisIssue>{};
}

// The ranges cover each byte once. For 15 bytes the samples take 0 to 3 and 11 to 14, and the 7
// bytes between them are cut into blocks of 3, 3 and 1. At 8 bytes the samples meet and no block
// is left; a file shorter than a sample is one range, an empty file none.
TEST(DuplicateAnalysisRun, CutsEachSizeIntoSamplesThenMiddleBlocks) {
  const struct {
    std::int64_t size;
    std::vector<DuplicateVerificationRange> ranges;
  } cases[] = {
      {10, {{0, 4, Stage::sample}, {6, 4, Stage::sample}, {4, 2, Stage::verification}}},
      {8, {{0, 4, Stage::sample}, {4, 4, Stage::sample}}},
      {3, {{0, 3, Stage::sample}}},
      {15,
       {{0, 4, Stage::sample},
        {11, 4, Stage::sample},
        {4, 3, Stage::verification},
        {7, 3, Stage::verification},
        {10, 1, Stage::verification}}},
      {0, {}},
  };
  for (const auto& test : cases) {
    EXPECT_EQ(DuplicateAnalysisCalculator::verificationRanges(test.size, smallSteps()), test.ranges) << test.size;
  }
}

// Copies at several places, a hard link, files that differ only in a middle or a last byte, a
// unique file of a shared size and two empty files.
TEST(DuplicateAnalysisRun, FindsExactlyThePlantedCopiesAndRanksThem) {
  FakeDuplicateDisk disk;
  disk.addRoot("/r");
  disk.add("/r/b/copy", {.content = "abcdefghijklmno", .allocatedBytes = 8192});
  disk.add("/r/a/copy", {.content = "abcdefghijklmno", .allocatedBytes = 4096});
  disk.add("/r/c/copy", {.content = "abcdefghijklmno", .allocatedBytes = 4096});
  disk.link("/r/a/copy", "/r/z/link-of-a");
  disk.add("/r/middle-1", {.content = "abcdefgXijklmno"});  // same size, differs in the middle
  disk.add("/r/last-1", {.content = "0123456789"});
  disk.add("/r/last-2", {.content = "012345678X"});  // differs only in its last byte
  disk.add("/r/pair-1", {.content = "0123456789"});
  disk.add("/r/empty-1", {.content = "", .allocatedBytes = 0});
  disk.add("/r/empty-2", {.content = "", .allocatedBytes = 0});

  const RunOutcome run = runOn(disk, {"/r"});
  ASSERT_TRUE(run.result.has_value());
  const DuplicateAnalysisResult& result = *run.result;
  // Objects within a group come in path order, not in the order they were added: a, b, c. The link
  // is listed with the object it belongs to.
  EXPECT_EQ(pathsOf(result), (std::vector<std::vector<std::string>>{
                                 {"/r/a/copy", "/r/z/link-of-a", "/r/b/copy", "/r/c/copy"},
                                 {"/r/last-1", "/r/pair-1"},
                                 {"/r/empty-1", "/r/empty-2"},
                             }));
  // Identifiers are numbered from 1 after the ranking, so they follow the order of the result.
  EXPECT_EQ(result.groups[0].id, "duplicate-000001");
  EXPECT_EQ(result.groups[2].id, "duplicate-000003");
  EXPECT_EQ(result.groups[0].allocatedBytesUpperBound, 4096 + 8192) << "all but the smallest allocation";
  EXPECT_EQ(result.groups[2].allocatedBytesUpperBound, 0);
  EXPECT_EQ(result.groups[2].physicalAllocation, (DuplicatePhysicalAllocation{0, 0})) << "empty files, no query";
  EXPECT_EQ(result.groups[0].physicalAllocation, std::nullopt) << "the fake has no extents";
  // The two groups with content have no extent figure. The empty group has an exact one, zero,
  // without the reader being asked, so it is not counted here.
  EXPECT_EQ(result.coverage.physicalExtentUnattributedGroupCount, 2);
  EXPECT_EQ(result.groups[0].objects[0].paths, (std::vector<std::string>{"/r/a/copy", "/r/z/link-of-a"}));
  EXPECT_EQ(result.rootOutcomes,
            (std::vector<DuplicateAnalysisRootOutcome>{{"/r", DuplicateAnalysisRootStatus::included, std::nullopt}}));
  EXPECT_TRUE(result.coverage.isComplete);
  EXPECT_EQ(result.coverage.visitedNodeCount, 15);  // the root, 4 directories, 10 file paths
  EXPECT_EQ(result.coverage.observedFileCount, 10);
  EXPECT_EQ(result.coverage.candidateObjectCount, 9);  // every object but the link shares a size

  // Progress: inventory first, hashing phases after it only, complete once and last.
  ASSERT_FALSE(run.progress.empty());
  EXPECT_EQ(run.progress.front().phase, DuplicateAnalysisPhase::inventory);
  EXPECT_EQ(run.progress.back().phase, DuplicateAnalysisPhase::complete);
  EXPECT_EQ(run.progress.back().verifiedGroupCount, 3);
  // Turns true at the first report of another phase and stays true, so a return to the inventory
  // later on would fail the check below.
  bool hashing = false;
  for (const DuplicateAnalysisProgress& report : run.progress) {
    hashing = hashing || report.phase != DuplicateAnalysisPhase::inventory;
    EXPECT_FALSE(hashing && report.phase == DuplicateAnalysisPhase::inventory);
  }
  // The three copies are read whole, 3 * 15, and the link adds nothing. middle-1 costs two samples
  // and two blocks, 4 + 4 + 3 + 3 = 14, and its last block is not read. last-1 and pair-1 take 10
  // each, and last-2 stops after its samples, 8.
  EXPECT_EQ(run.progress.back().fullyHashedBytes, (3 * 15 + 14) + (2 * 10 + 8))
      << "middle-1 split off by its second block, last-2 by its tail sample";
}

// Nine files hold the same content and two survive; each of the other seven is left out for a
// different reason, and each reason must be counted once.
TEST(DuplicateAnalysisRun, CountsEveryFileItCouldNotTrustAsAnIssue) {
  FakeDuplicateDisk disk;
  disk.addRoot("/r");
  const std::string same = "same content";
  disk.add("/r/kept-1", {.content = same});
  disk.add("/r/kept-2", {.content = same});
  disk.add("/r/gone", {.content = same, .metadataFails = true});
  disk.add("/r/fifo", {.content = same, .isRegular = false});
  disk.add("/r/cloud", {.content = same, .residency = DuplicateFileResidency::offline});
  disk.add("/r/unsure", {.content = same, .residency = DuplicateFileResidency::unknown});
  disk.add("/r/mounted", {.content = same, .device = 2});
  disk.add("/r/unreadable", {.content = same, .contentFails = true});
  // The returned handle refers to the file held by the fake disk, so a change made through it is
  // seen by later metadata reads.
  const auto touched = disk.add("/r/touched", {.content = same});
  disk.add("/r/small", {.content = "x"});  // below the minimum: silently ignored
  // The touched file changes once it was hashed: revalidation drops it.
  disk.beforeRead = [&, reads = 0](const std::string&) mutable {
    // The count relies on one read per file, which samples of 1,024 bytes give for 12 bytes of
    // content. With the 4-byte samples of smallSteps each file would take several reads, and the
    // change would come while the first files were still being read.
    if (++reads == 4) {
      touched->modifiedSeconds += 1;
    }
  };
  DuplicateAnalysisConfiguration configuration = smallSteps();
  configuration.minimumLogicalBytes = 2;
  configuration.sampleBytes = 1'024;  // one read per file

  const RunOutcome run = runOn(disk, {"/r"}, configuration);
  ASSERT_TRUE(run.result.has_value());
  EXPECT_EQ(pathsOf(*run.result), (std::vector<std::vector<std::string>>{{"/r/kept-1", "/r/kept-2"}}));
  // The issues do not follow path order: mounted is walked before touched and unreadable, yet its
  // boundary issue comes last.
  EXPECT_EQ(issuesOf(run), (std::vector<DuplicateAnalysisIssue>{{Code::metadataUnreadable, 1},
                                                                {Code::notRegularFile, 1},
                                                                {Code::offlinePlaceholder, 1},
                                                                {Code::unknownResidency, 1},
                                                                {Code::partialReadFailed, 1},
                                                                {Code::changedDuringRead, 1},
                                                                {Code::filesystemBoundarySkipped, 1}}));
  EXPECT_FALSE(run.result->coverage.isComplete);
}

TEST(DuplicateAnalysisRun, RefusesAnInvalidConfigurationBeforeAnyRead) {
  FakeDuplicateDisk disk;
  disk.addRoot("/r");
  disk.add("/r/a", {.content = "same"});
  DuplicateAnalysisConfiguration invalid = smallSteps();
  invalid.maximumResultGroups = 0;
  // The predicate below records that it was asked and, by returning true, would also cancel the
  // run. A poll made too early would therefore show in the flag.
  bool askedAnything = false;
  std::vector<DuplicateAnalysisProgress> reports;
  const auto result = DuplicateAnalysisCalculator::analyze(
      {}, {}, invalid, disk.readers(), [&](const auto& report) { reports.push_back(report); },
      [&] { return askedAnything = true; });
  // There are no roots in this call, so the configuration must be checked before the shortcut that
  // returns an empty result. The next call repeats the check with a root that has a file.
  EXPECT_EQ(result, std::unexpected(DuplicateAnalysisError::invalidConfiguration));
  EXPECT_EQ(runOn(disk, {"/r"}, invalid).result, std::unexpected(DuplicateAnalysisError::invalidConfiguration));
  // Neither count can be negative, so a sum of zero means that neither metadata nor content was
  // read.
  EXPECT_EQ(disk.metadataReads + disk.contentReads, 0);
  EXPECT_FALSE(askedAnything);
  EXPECT_TRUE(reports.empty());

  // No roots at all: a complete, empty result, and no closure called.
  const auto empty = DuplicateAnalysisCalculator::analyze(
      {}, {}, smallSteps(), disk.readers(), [&](const auto& report) { reports.push_back(report); },
      [&] { return askedAnything = true; });
  ASSERT_TRUE(empty.has_value());
  // With no roots there is no first root to name, so the path is empty; the run still counts as
  // complete, since nothing was left out.
  EXPECT_EQ(empty->rootPath, "");
  EXPECT_TRUE(empty->rootPaths.empty());
  EXPECT_TRUE(empty->coverage.isComplete);
  EXPECT_FALSE(askedAnything);
  EXPECT_TRUE(reports.empty());
}

TEST(DuplicateAnalysisRun, ACancelledRunReturnsCancelledAndNoResult) {
  FakeDuplicateDisk disk;
  disk.addRoot("/r");
  for (int index = 0; index < 6; ++index) {
    // Identical content keeps all six files in the run to the end. Each has 16 bytes and is cut
    // into five ranges, two samples and blocks of 3, 3 and 2, so there are 30 reads among which to
    // cancel.
    disk.add("/r/file-" + std::to_string(index), {.content = "0123456789abcdef"});
  }
  // Cancelled at every stage: during the inventory, between reads, and while a read is under way
  // (the reader fails, and the failure must not be counted as an unreadable file).
  for (const int cancelAtPoll : {1, 10, 30, 60}) {
    int polls = 0;
    // Stays true from the chosen poll on. A run with fewer polls than cancelAtPoll would succeed
    // and fail the test, so the largest value depends on the intervals of 1 and on the amount of
    // content.
    const RunOutcome run = runOn(disk, {"/r"}, smallSteps(), [&] { return ++polls >= cancelAtPoll; });
    EXPECT_EQ(run.result, std::unexpected(DuplicateAnalysisError::cancelled)) << cancelAtPoll;
  }
  bool cancelled = false;
  // The flag turns true as a read begins, so the run has no chance to notice it beforehand.
  disk.beforeRead = [&](const std::string&) { cancelled = true; };
  const RunOutcome duringRead = runOn(disk, {"/r"}, smallSteps(), [&] { return cancelled; });
  EXPECT_EQ(duringRead.result, std::unexpected(DuplicateAnalysisError::cancelled));
}

TEST(DuplicateAnalysisRun, ReportsRootsItCouldNotAnalyseAndGoesOnWithTheOthers) {
  FakeDuplicateDisk disk;
  disk.addRoot("/skipped");
  disk.addRoot("/kept");
  // "/ejected" gets files but no addRoot, so its file system cannot be read. "/skipped" exists on
  // the disk and is left out only because the caller names it as unavailable.
  for (const std::string root : {"/skipped", "/kept", "/ejected"}) {
    disk.add(root + "/a", {.content = "same"});
    disk.add(root + "/b", {.content = "same"});
  }
  const std::string message(DuplicateAnalysisRootOutcome::nonLocalRootMessage);
  const RunOutcome run = runOn(disk, {"/skipped", "/kept", "/ejected"}, smallSteps(), testing::kRunning,
                        {{"/skipped", message}});
  ASSERT_TRUE(run.result.has_value());
  // Outcomes keep the order in which the roots were given. The caller's message is passed on
  // unchanged for "/skipped", while "/ejected" gets the built-in one.
  EXPECT_EQ(run.result->rootOutcomes,
            (std::vector<DuplicateAnalysisRootOutcome>{
                {"/skipped", DuplicateAnalysisRootStatus::unavailable, message},
                {"/kept", DuplicateAnalysisRootStatus::included, std::nullopt},
                {"/ejected", DuplicateAnalysisRootStatus::unavailable,
                 std::string(DuplicateAnalysisRootOutcome::unavailableRootMessage)},
            }));
  EXPECT_EQ(run.result->rootPaths, (std::vector<std::string>{"/skipped", "/kept", "/ejected"}));
  // The files under all three roots have equal content, so a path from another root in this group
  // would mean that an unavailable root was read after all.
  EXPECT_EQ(pathsOf(*run.result), (std::vector<std::vector<std::string>>{{"/kept/a", "/kept/b"}}));
  EXPECT_EQ(issuesOf(run), (std::vector<DuplicateAnalysisIssue>{{Code::rootFilesystemUnavailable, 2}}));
}

TEST(DuplicateAnalysisRun, KeepsWithinItsLimitsAndSaysWhatItLeftOut) {
  FakeDuplicateDisk disk;
  disk.addRoot("/r");
  // Five groups of different sizes; the larger the size, the larger the bound.
  for (int group = 1; group <= 5; ++group) {
    const std::string content(static_cast<std::size_t>(group), 'a');
    // Both members of a group have the same allocation, so the bound is that of one member: 500
    // for group 5 down to 100 for group 1. With a limit of 2, groups 5 and 4 remain.
    disk.add("/r/g" + std::to_string(group) + "-1", {.content = content, .allocatedBytes = 100 * group});
    disk.add("/r/g" + std::to_string(group) + "-2", {.content = content, .allocatedBytes = 100 * group});
  }
  disk.link("/r/g5-1", "/r/g5-c");
  disk.link("/r/g5-1", "/r/g5-0");  // three paths of one object; two are kept: the smallest
  DuplicateAnalysisConfiguration configuration = smallSteps();
  configuration.maximumResultGroups = 2;
  configuration.maximumPathsPerObject = 2;

  const RunOutcome run = runOn(disk, {"/r"}, configuration);
  ASSERT_TRUE(run.result.has_value());
  EXPECT_EQ(pathsOf(*run.result),
            (std::vector<std::vector<std::string>>{{"/r/g5-0", "/r/g5-1", "/r/g5-2"}, {"/r/g4-1", "/r/g4-2"}}));
  // The groups are counted before the cut, 5 found and 2 kept, which gives the 3 omitted ones here
  // and in the issue.
  EXPECT_EQ(run.result->verifiedGroupCountBeforeLimit, 5);
  EXPECT_EQ(run.result->omittedGroupCount(), 3);
  EXPECT_EQ(issuesOf(run),
            (std::vector<DuplicateAnalysisIssue>{{Code::resultLimitReached, 3}, {Code::pathLimitReached, 1}}));

  // A path budget that holds only the first path met (/r/g4-1): every later one is refused, and
  // every object still lists one path.
  configuration.maximumRetainedPathBytes = 7;
  const RunOutcome tight = runOn(disk, {"/r"}, configuration);
  ASSERT_TRUE(tight.result.has_value());
  EXPECT_EQ(pathsOf(*tight.result),
            (std::vector<std::vector<std::string>>{{"/r/g5-0", "/r/g5-2"}, {"/r/g4-1", "/r/g4-2"}}));
  // The two kept groups have six paths between them. "/r/g4-1" alone uses up the 7 bytes, and the
  // other five are counted as refused. The limit of two paths per object is still reported for the
  // object with three.
  EXPECT_EQ(issuesOf(tight), (std::vector<DuplicateAnalysisIssue>{{Code::resultLimitReached, 3},
                                                                 {Code::pathLimitReached, 1},
                                                                 {Code::resultPathMemoryLimitReached, 5}}));

  // One object only: every later object is refused, each of its paths counted.
  configuration = smallSteps();
  // Starting again from smallSteps also drops the limits on groups and paths, so the single issue
  // below comes from this limit alone.
  configuration.maximumCandidateObjects = 1;
  const RunOutcome oneObject = runOn(disk, {"/r"}, configuration);
  ASSERT_TRUE(oneObject.result.has_value());
  EXPECT_TRUE(oneObject.result->groups.empty());
  // There are 12 paths, ten files and two links. The first object, g1-1, has one path and takes
  // the only place, which leaves 11. A single object has nothing to be a duplicate of, so there is
  // no group.
  EXPECT_EQ(issuesOf(oneObject), (std::vector<DuplicateAnalysisIssue>{{Code::candidateLimitReached, 11}}));
}

// Each pair of rows is equal in the rules that come before the one it tests, so that rule alone
// decides. In the first pair the exact figure of 200 beats a bound of 100, although the row's own
// bound is just 50.
TEST(DuplicateAnalysisRun, RanksByTheExactFigureThenMembersThenSizeThenPath) {
  AnalysisState state;
  const auto candidate = [&](std::string path, std::int64_t size) {
    DuplicatePathObservation observation;
    observation.path = std::move(path);
    observation.logicalBytes = size;
    state.candidates.push_back({observation, 1});
    // Rows refer to candidates by their index in state, so the order of the calls below gives a,
    // b, c and d the values 0 to 3.
    return std::ssize(state.candidates) - 1;
  };
  const auto a = candidate("/a", 10), b = candidate("/b", 10), c = candidate("/c", 20), d = candidate("/d", 10);
  using Row = DuplicateResultRow;
  const struct {
    const char* rule;
    Row first, second;
  } cases[] = {
      {"an exact figure over a larger bound", {{a, b}, 50, false, DuplicatePhysicalAllocation{0, 200}}, {{c, d}, 100}},
      {"more members on equal figures", {{b, a, d}, 100}, {{a, b}, 100}},
      {"larger size on equal counts", {{c, d}, 100}, {{a, b}, 100}},
      {"first path on equal sizes", {{a, d}, 100}, {{b, d}, 100}},
  };
  for (const auto& test : cases) {
    EXPECT_TRUE(DuplicateAnalysisCalculator::resultRowPrecedes(test.first, test.second, state)) << test.rule;
    // The reverse must be false as well, since a sort needs a strict order; a comparison that held
    // both ways would pass the first check.
    EXPECT_FALSE(DuplicateAnalysisCalculator::resultRowPrecedes(test.second, test.first, state)) << test.rule;
  }
}

TEST(DuplicateAnalysisRun, BoundsReclaimableSpaceByAllButTheSmallestAllocation) {
  AnalysisState state;
  // The members below are indexes into this list: 0 to 2 are ordinary allocations, 3 is a damaged
  // negative one, and 4 and 5 are so large that two of them overflow.
  for (const std::int64_t allocated : std::initializer_list<std::int64_t>{4096, 8192, 4096, -5, std::int64_t{1} << 62,
                                                                         std::int64_t{1} << 62}) {
    DuplicatePathObservation observation;
    observation.logicalBytes = 1;
    observation.allocatedBytes = allocated;
    state.candidates.push_back({observation, 1});
  }
  using Bound = DuplicateAnalysisCalculator::UpperBound;
  // 4096 + 8192 + 4096 less one 4096 is 12288: one copy has to stay, and keeping the smallest
  // gives the largest possible gain.
  EXPECT_EQ(DuplicateAnalysisCalculator::allocatedBytesUpperBound({0, 1, 2}, state), (Bound{12'288, false}));
  // The negative allocation is the smallest and is the one left out, so it does not lower the
  // bound of 4096.
  EXPECT_EQ(DuplicateAnalysisCalculator::allocatedBytesUpperBound({3, 0}, state), (Bound{4'096, false}));
  // Leaving out one of three still leaves 2^62 + 2^62 = 2^63, one more than a signed 64-bit
  // integer holds, so the bound saturates and the flag is set.
  EXPECT_EQ(DuplicateAnalysisCalculator::allocatedBytesUpperBound({4, 5, 4}, state), (Bound{testing::kLargest, true}));
}

TEST(DuplicateAnalysisRun, WalksSiblingsInCodePointOrderWithOneSeparator) {
  const IndexNode root = testing::directoryNode(
      "root", {testing::indexFileNode("b", 1), testing::indexFileNode("a", 1), testing::indexFileNode("B", 1),
           testing::directoryNode("\xc3\xa9", {testing::symlinkNode("link")}), testing::indexFileNode("z", 1)});
  std::vector<std::string> visited;
  const auto walked =
      DuplicateAnalysisCalculator::walkSnapshot("/", root, [&](const std::string& path, const IndexNode&) {
        visited.push_back(path);
        // An empty expected means success and lets the walk go on; the error type is there for a
        // visitor that has to stop it.
        return std::expected<void, DuplicateAnalysisError>{};
      });
  ASSERT_TRUE(walked.has_value());
  // "B" comes before "a" because capitals have lower code points, and "\xc3\xa9" comes after "z";
  // a case-blind or locale order would give another list. The link is visited like any other node,
  // and the root "/" adds no second slash.
  EXPECT_EQ(visited, (std::vector<std::string>{"/", "/B", "/a", "/b", "/z", "/\xc3\xa9", "/\xc3\xa9/link"}));
}

}  // namespace
}  // namespace quorrel
