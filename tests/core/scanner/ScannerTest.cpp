/*
 * Runs a scanner and checks the events it streams, the counts in its progress and its final
 * result. Most tests replace the walk with a scripted list of steps over a real temporary root,
 * with a clock that moves only when told, so batches and times come out exactly. Steps and hooks
 * are set before the scan starts, because a producer then works through them on its own. The order
 * of events is compared as a string with a letter for each: b for a batch of records, c for folder
 * completions, u for an unreadable item, p for progress and f for the finish.
 */
#include "core/scanner/Scanner.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <latch>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/scanner/FileSizePolicy.h"
#include "platform/dispatch/MainQueue.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/core/scanner/ChildProcess.h"
#include "tests/core/scanner/ScannerTestSupport.h"
#include "tests/platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

using testing::drain;
using testing::DrainedScan;
using testing::fakeStat;
using testing::ScriptedEnumerator;
using testing::scriptedEntry;
using testing::TemporaryDirectory;

struct AlwaysActive final : ScanIOControl {
  void sendHeartbeat() const override {}
  bool active() const override { return true; }
};

// A scanner of a real root whose walk is scripted.
class ScriptedScan {
 public:
  // The test and the scanner share the scripted walk, so a test can fill in the steps after
  // construction, once the root's path and device are known.
  explicit ScriptedScan(FilesystemMetadataCapturePolicy policy = FilesystemMetadataCapturePolicy::disabled(),
                        std::int64_t metadataItemOffset = 0, ExclusionRules exclusions = {})
      : enumerator(std::make_shared<ScriptedEnumerator>()),
        scanner(root.path(), std::move(exclusions), {}, 7, policy, metadataItemOffset, clock) {
    scanner.enumeratorForTesting = enumerator;
  }

  std::string operator/(const std::string& name) const { return root / name; }
  // Scripted entries need the real device of the root, since a folder on another device is
  // recorded as a filesystem boundary.
  std::uint64_t rootDevice() const {
    struct stat statBuffer {};
    lstat(root.path().c_str(), &statBuffer);
    return statBuffer.st_dev;
  }

  // The order matters: the scanner is built from the root's path and the clock, so both are
  // declared before it and destroyed after it.
  TemporaryDirectory root;
  ManualClock clock;
  std::shared_ptr<ScriptedEnumerator> enumerator;
  Scanner scanner;
};

// Regular files named "0", "1", ... in the scan's root, one block each.
std::vector<OrderedFilesystemEnumerationStep> numberedFiles(const ScriptedScan& scan, int count) {
  // The inodes run up from 100 without repeating, so no two files look like names of one
  // hard-linked file.
  const std::uint64_t dev = scan.rootDevice();
  std::vector<OrderedFilesystemEnumerationStep> steps;
  for (int index = 0; index < count; ++index) {
    steps.push_back(scriptedEntry(scan / std::to_string(index), fakeStat(S_IFREG, dev, 100 + index, 1)));
  }
  return steps;
}

ScanTerminalResult failure(std::string reason, ScanFailureCategory category = ScanFailureCategory::other) {
  return ScanTerminalResult{ScanCompletion::failed(std::move(reason)), category};
}

void expectOnlyFinished(const DrainedScan& scan, const ScanTerminalResult& expected) {
  // A failed assertion leaves only this helper, but it does so before the first event is read from
  // a list that may be empty.
  ASSERT_EQ(scan.events.size(), 1u) << scan.shape();
  EXPECT_EQ(std::get<ScanCompletion>(scan.events[0]), expected.completion);
  EXPECT_EQ(scan.result, expected);
}

TEST(ScannerTest, RootsThatFailValidationEndWithTheirReasonAsTheOnlyEvent) {
  TemporaryDirectory directory;
  const std::string file = directory.writeFile("file");
  const std::string missing = directory / "missing";
  struct stat rootStat {};
  ASSERT_EQ(lstat(directory.path().c_str(), &rootStat), 0);
  // The inode is the real one and only the device is off by one, so the device alone must be
  // enough to reject the root.
  auto otherDevice = FilesystemRootIdentityEvidence{
      .rootIdentity = std::make_shared<FilesystemRootIdentity>("device:1|root-inode:2"),
      .deviceID = rootStat.st_dev + 1,
      .inode = rootStat.st_ino,
      .filesystemGeneration = std::nullopt,
      .volumeUUIDString = std::nullopt};

  // Roots that cannot be looked up for another reason than their absence say so.
  const std::string loop = directory / "loop";
  // The link points at itself. Looking at the link alone would succeed; only following it gives
  // ELOOP.
  ASSERT_EQ(symlink("loop", loop.c_str()), 0);
  // A name of 300 characters is beyond the usual limit of 255 for one path component, so the
  // lookup fails with ENAMETOOLONG.
  const std::string overlong = directory / std::string(300, 'n');
  const auto cannotLookUp = [](const std::string& root, int errorNumber) {
    return failure("cannot look up scan root: " +
                   FileError::fromErrno(errorNumber, "read information about", root).message());
  };

  struct Case {
    std::string root;
    std::function<void(Scanner&)> configure;
    ScanTerminalResult expected;
  };
  // A path below a plain file fails with ENOTDIR and not ENOENT, but is reported as missing as
  // well. The last two cases use a valid folder and make its identity fail, each with a failure
  // category of its own.
  const std::vector<Case> cases{
      {missing, nullptr, failure("scan root does not exist: " + missing)},
      {file + "/below", nullptr, failure("scan root does not exist: " + file + "/below")},
      {loop, nullptr, cannotLookUp(loop, ELOOP)},
      {overlong, nullptr, cannotLookUp(overlong, ENAMETOOLONG)},
      {file, nullptr, failure("scan root is not a directory: " + file)},
      {directory.path(),
       [](Scanner& scanner) { scanner.filesystemDeviceIDForTesting = [](std::string_view) { return std::nullopt; }; },
       failure("scan root filesystem identity is unavailable", ScanFailureCategory::rootFilesystemIdentityUnavailable)},
      {directory.path(), [&](Scanner& scanner) { scanner.expectedScanRootEvidence = otherDevice; },
       failure("scan root identity changed before enumeration", ScanFailureCategory::rootIdentityChanged)},
  };
  for (const Case& testCase : cases) {
    Scanner scanner(testCase.root, {}, {}, 1, FilesystemMetadataCapturePolicy::disabled(), 0);
    // A walk that must never be reached.
    auto unreachable = std::make_shared<ScriptedEnumerator>();
    // If validation let a root through, this step would end the scan with another reason, and the
    // comparison would show it.
    unreachable->setSteps({EnumerationWorkerBudgetExhausted{}});
    scanner.enumeratorForTesting = unreachable;
    if (testCase.configure) {
      testCase.configure(scanner);
    }
    SCOPED_TRACE(testCase.expected.completion.reason);
    expectOnlyFinished(drain(scanner), testCase.expected);
  }
}

// Permission checks do not apply to root: the scan runs in a child that dropped to nobody.
TEST(ScannerTest, ARootBehindAFolderThatRefusesTheUserIsNotCalledMissing) {
  // Both processes run this test body. The parent has no child argument and skips this block; the
  // child receives the hidden path and does the checking.
  if (const auto hidden = testing::childArgument()) {
    testing::becomeUnprivileged();
    Scanner scanner(*hidden, {}, {}, 1, FilesystemMetadataCapturePolicy::disabled(), 0);
    expectOnlyFinished(drain(scanner), failure("cannot look up scan root: " +
                                               FileError::fromErrno(EACCES, "read information about", *hidden)
                                                   .message()));
    testing::finishChild();
  }
  TemporaryDirectory directory;
  const std::string gate = directory / "gate";
  ASSERT_EQ(mkdir(gate.c_str(), 0755), 0);
  // The inner folder exists and is made before the gate is closed, so the refusal at the gate is
  // the only obstacle to looking it up.
  ASSERT_EQ(mkdir((gate + "/inside").c_str(), 0755), 0);
  ASSERT_EQ(chmod(gate.c_str(), 0), 0);
  testing::expectChildPassed(testing::runCurrentTestInChild(gate + "/inside"));
  chmod(gate.c_str(), 0755);  // so that an unprivileged test user can remove it
}

TEST(ScannerTest, EvidenceWithoutAnInodeOnTheSameDeviceStillMatches) {
  ScriptedScan scan;
  // The device agrees and the inode is unknown. An unknown part of the evidence must not count as
  // a mismatch, or the scan would end before the walk.
  scan.scanner.expectedScanRootEvidence = FilesystemRootIdentityEvidence{
      .rootIdentity = std::make_shared<FilesystemRootIdentity>("device:1"),
      .deviceID = scan.rootDevice(),
      .inode = std::nullopt,
      .filesystemGeneration = std::nullopt,
      .volumeUUIDString = std::nullopt};
  const DrainedScan drained = drain(scan.scanner);
  // The script is empty, and even a scan without entries sends a closing progress before it
  // finishes.
  EXPECT_EQ(drained.shape(), "pf");
  EXPECT_EQ(drained.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
}

TEST(ScannerTest, PriorityPathsKeepOnlyExistingDirectoriesStrictlyInsideTheRoot) {
  TemporaryDirectory root;
  ASSERT_EQ(mkdir((root / "a").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root / "b").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((root / "skipped").c_str(), 0755), 0);
  root.writeFile("file");
  ExclusionRules exclusions({[&](std::string_view path) { return path == root / "skipped"; }});

  // `b/` and `./a//` are cleaned up to `b` and `a`, and `a/../b` becomes a second `b`, which is
  // dropped. The root itself is not strictly inside, and the sibling shares only the beginning of
  // its text with the root, which is why the root is passed with a trailing slash.
  const std::vector<std::string> requested{
      root / "b/",     root.path(),         "/usr",           root / "skipped", root / "a/../b",
      root / "file",   root / "missing",    root / "./a//",   root.path() + "-sibling/x",
  };
  // The result keeps the order in which the paths were requested, so `b` stays ahead of `a`.
  EXPECT_EQ(Scanner::resolvePriorityPaths(requested, root.path() + "/", exclusions, AlwaysActive{}),
            (std::vector<std::string>{root / "b", root / "a"}));
}

TEST(ScannerTest, RecordsFollowTheFileTypeDeviceAndLinkRules) {
  ScriptedScan scan(FilesystemMetadataCapturePolicy::disabled(), 0,
                    ExclusionRules({[](std::string_view path) { return path.ends_with("/skipped"); }}));
  const std::uint64_t dev = scan.rootDevice();
  const struct stat directory = fakeStat(S_IFDIR, dev, 10);
  const struct stat mount = fakeStat(S_IFDIR, dev + 1, 2);
  // Eight blocks of 512 bytes give 4,096 bytes, and the link count of two makes the scanner watch
  // for another name of inode 11.
  const struct stat linkedFile = fakeStat(S_IFREG, dev, 11, 8, 2);
  const struct stat symlink = fakeStat(S_IFLNK, dev, 12, 1);
  const struct stat fifo = fakeStat(S_IFIFO, dev, 13);
  scan.enumerator->setSteps({
      scriptedEntry(scan / "d", directory),
      scriptedEntry(scan / "d/one", linkedFile),
      scriptedEntry(scan / "d/two", linkedFile),
      FilesystemDirectoryCompletionCandidate{scan / "d", HardlinkID{dev, 10}, 3},
      scriptedEntry(scan / "mnt", mount),
      scriptedEntry(scan / "link", symlink),
      scriptedEntry(scan / "fifo", fifo),
      scriptedEntry(scan / "skipped", directory),
  });
  const DrainedScan drained = drain(scan.scanner);

  const Timestamp mtime{std::chrono::seconds(1'700'000'000) + std::chrono::milliseconds(500)};
  const auto disabled = FilesystemMetadataCaptureDisposition::policyDisabled;
  using LinkMultiplicity = ScanFileLinkMultiplicity;
  // Only the first name of the linked file carries its size. The second is marked as a repeat and
  // adds zero, so the sum over all records counts the blocks once. The folder on the other device
  // is recorded with a boundary mark, and the symlink has no file identity.
  const std::vector<ScanRecord> expected{
      ScanRecord::make(scan / "d", 0, mtime, NodeKind::directory, HardlinkID{dev, 10}, nullptr, disabled,
                       std::nullopt, false, std::nullopt, LinkMultiplicity::unknown),
      ScanRecord::make(scan / "d/one", 4096, mtime, NodeKind::file, HardlinkID{dev, 11}, nullptr, disabled,
                       std::nullopt, false, std::nullopt, LinkMultiplicity::multiple),
      // The second name of the same file: its allocated size, adding none.
      ScanRecord::make(scan / "d/two", 0, mtime, NodeKind::file, HardlinkID{dev, 11}, nullptr, disabled,
                       std::nullopt, true, 4096, LinkMultiplicity::multiple),
      ScanRecord::make(scan / "mnt", 0, mtime, NodeKind::directory, HardlinkID{dev + 1, 2}, nullptr, disabled,
                       ScanFilesystemBoundary::differentFilesystem, false, std::nullopt, LinkMultiplicity::unknown),
      ScanRecord::make(scan / "link", 512, mtime, NodeKind::symlink, std::nullopt, nullptr, disabled, std::nullopt,
                       false, std::nullopt, LinkMultiplicity::unknown),
      ScanRecord::make(scan / "fifo", 0, mtime, NodeKind::file, HardlinkID{dev, 13}, nullptr, disabled,
                       std::nullopt, false, std::nullopt, LinkMultiplicity::single),
  };
  EXPECT_EQ(drained.records(), expected);
  EXPECT_EQ(drained.shape(), "bcpf");
  // Only the folder on the root's device has its first flag set. The mount has it cleared although
  // it is recorded and carries its identity, and the excluded entry has nothing set at all.
  EXPECT_EQ(scan.enumerator->settlements(), (std::vector<EntrySettlement>{
                                                {true, true, HardlinkID{dev, 10}},
                                                {false, true, std::nullopt},
                                                {false, true, std::nullopt},
                                                {false, true, HardlinkID{dev + 1, 2}},
                                                {false, true, std::nullopt},
                                                {false, true, std::nullopt},
                                                {false, false, std::nullopt},
                                            }));
  const ScanProgress& progress = drained.finalProgress();
  // The four are the two names of the linked file, the symlink and the fifo; folders are not
  // counted. The bytes are 4,096 for the linked file, once, and 512 for the symlink.
  EXPECT_EQ(progress.filesSeen, 4);
  EXPECT_EQ(progress.bytesSeen, 4096 + 512);
  EXPECT_EQ(progress.excludedCount, 1);
  EXPECT_EQ(progress.skippedCount, 1);
  EXPECT_EQ(progress.mountBoundaryCount, 1);
  // The current path follows the entries looked at and not the records, so it ends on the excluded
  // one.
  EXPECT_EQ(progress.currentPath, scan / "skipped");
  EXPECT_EQ(drained.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
}

TEST(ScannerTest, APresettledDecisionStandsWithoutTestingTheRulesAgain) {
  ScriptedScan scan(FilesystemMetadataCapturePolicy::disabled(), 0,
                    ExclusionRules({[](std::string_view path) { return path.ends_with("/kept-by-walk"); }}));
  const std::uint64_t dev = scan.rootDevice();
  // Attaches a decision that the walk has already made, which the scanner has to take over as it
  // is.
  auto presettled = [](FilesystemEnumerationEntry entry, EntrySettlement settlement) {
    entry.presettled = settlement;
    return entry;
  };
  // Both decisions contradict the rules on purpose: the exclusion matches the first entry, which
  // the walk kept, and misses the second, which the walk dropped. Testing the rules again would
  // turn both results round.
  scan.enumerator->setSteps({
      presettled(scriptedEntry(scan / "kept-by-walk", fakeStat(S_IFREG, dev, 1, 2)), {false, true, std::nullopt}),
      presettled(scriptedEntry(scan / "dropped-by-walk", fakeStat(S_IFREG, dev, 2, 2)), {}),
  });
  const DrainedScan drained = drain(scan.scanner);
  ASSERT_EQ(drained.records().size(), 1u);
  EXPECT_EQ(drained.records()[0].path, scan / "kept-by-walk");
  EXPECT_EQ(drained.finalProgress().excludedCount, 1);
}

TEST(ScannerTest, MetadataIsCapturedWithinThePolicyBudget) {
  struct Case {
    FilesystemMetadataCapturePolicy policy;
    std::int64_t offset;
    std::vector<FilesystemMetadataCaptureDisposition> expected;
  };
  using Disposition = FilesystemMetadataCaptureDisposition;
  // The offset counts as items already captured. With a budget of two and an offset of one, the
  // first item takes the last place and the other two exceed it. A negative budget leaves no place
  // at all, and without a bound the offset has no effect.
  const std::vector<Case> cases{
      {FilesystemMetadataCapturePolicy::bounded(2), 1, {Disposition::captured, Disposition::budgetExceeded,
                                                        Disposition::budgetExceeded}},
      {FilesystemMetadataCapturePolicy::bounded(-1), 0, {Disposition::budgetExceeded, Disposition::budgetExceeded,
                                                         Disposition::budgetExceeded}},
      {FilesystemMetadataCapturePolicy::disabled(), 0, {Disposition::policyDisabled, Disposition::policyDisabled,
                                                        Disposition::policyDisabled}},
      {FilesystemMetadataCapturePolicy::unbounded(), 5, {Disposition::captured, Disposition::captured,
                                                         Disposition::captured}},
  };
  for (const Case& testCase : cases) {
    ScriptedScan scan(testCase.policy, testCase.offset);
    const std::uint64_t dev = scan.rootDevice();
    scan.enumerator->setSteps({
        scriptedEntry(scan / "a", fakeStat(S_IFREG, dev, 1, 0)),
        scriptedEntry(scan / "b", fakeStat(S_IFDIR, dev, 2)),
        scriptedEntry(scan / "c", fakeStat(S_IFREG, dev, 3, 0)),
    });
    std::vector<Disposition> dispositions;
    for (const ScanRecord& record : drain(scan.scanner).records()) {
      dispositions.push_back(record.metadataCaptureDisposition);
      // Metadata is present exactly when the record says it was captured, so readers can go by
      // either.
      EXPECT_EQ(record.metadata != nullptr, record.metadataCaptureDisposition == Disposition::captured);
      if (record.metadata) {
        // The generation is the 7 that `ScriptedScan` passes to its scanner.
        EXPECT_EQ(record.metadata->identity.observationGeneration, 7u);
        EXPECT_EQ(record.metadata->identity.inode, record.hardlink->ino);
      }
    }
    EXPECT_EQ(dispositions, testCase.expected);
  }
}

TEST(ScannerTest, RecordsGoInBatchesOfAThousandWithProgressAfterTheBatchOfItsEntry) {
  ScriptedScan scan;
  scan.enumerator->setSteps(numberedFiles(scan, 2500));
  const DrainedScan drained = drain(scan.scanner);

  // The clock stands still: progress comes only from counts beyond 999 new files.
  EXPECT_EQ(drained.shape(), "bpbpbpf");
  // The 2,500 files make batches of 1,000, 1,000 and 500. The first two are each followed by a
  // progress of their own, and the last by the closing one.
  EXPECT_EQ(std::get<std::vector<ScanRecord>>(drained.events[0]).size(), 1000u);
  EXPECT_EQ(std::get<ScanProgress>(drained.events[1]).filesSeen, 1000);
  // Names start at "0", so "999" is the thousandth file and the last one in the batch just sent.
  EXPECT_EQ(std::get<ScanProgress>(drained.events[1]).currentPath, scan / "999");
  EXPECT_EQ(std::get<std::vector<ScanRecord>>(drained.events[4]).size(), 500u);
  EXPECT_EQ(drained.finalProgress().filesSeen, 2500);
  EXPECT_EQ(drained.finalProgress().bytesSeen, 2500 * 512);
}

TEST(ScannerTest, HugeBlockCountsAreCappedPerItemAndTheByteCountSaturates) {
  ScriptedScan scan;
  const std::uint64_t dev = scan.rootDevice();
  // 1,025 items at the ceiling add up to more than a signed 64-bit count holds.
  std::vector<OrderedFilesystemEnumerationStep> steps;
  for (int index = 0; index < 1025; ++index) {
    // The largest block count would overflow when turned into bytes, and -1 makes no sense as a
    // size. Both kinds have to end up at the same ceiling.
    const blkcnt_t blocks = index % 2 == 0 ? std::numeric_limits<blkcnt_t>::max() : -1;
    steps.push_back(scriptedEntry(scan / std::to_string(index), fakeStat(S_IFREG, dev, 1 + index, blocks)));
  }
  scan.enumerator->setSteps(std::move(steps));
  const DrainedScan drained = drain(scan.scanner);

  const std::vector<ScanRecord> records = drained.records();
  ASSERT_EQ(records.size(), 1025u);
  for (const ScanRecord& record : records) {
    ASSERT_EQ(record.logicalSize(), FileSizePolicy::maximumItemSize) << record.path;
  }
  // Plain addition would overflow the signed count here, so the sum has to stop at the largest
  // value, and the scan still completes normally.
  EXPECT_EQ(drained.finalProgress().bytesSeen, std::numeric_limits<std::int64_t>::max());
  EXPECT_EQ(drained.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
}

TEST(ScannerTest, AThousandPendingCompletionsFlushWithTheRecordsBeforeThem) {
  ScriptedScan scan;
  const std::uint64_t dev = scan.rootDevice();
  std::vector<OrderedFilesystemEnumerationStep> steps{scriptedEntry(scan / "f", fakeStat(S_IFREG, dev, 1))};
  for (std::uint64_t index = 0; index < 1001; ++index) {
    // The inodes differ, so no two of the 1,001 completions are alike. The thousandth triggers a
    // flush, and the last one waits for the close.
    steps.push_back(FilesystemDirectoryCompletionCandidate{scan / "f", HardlinkID{dev, index}, 1});
  }
  scan.enumerator->setSteps(std::move(steps));
  const DrainedScan drained = drain(scan.scanner);
  // The single record is far from filling a batch but still goes out first, so a consumer never
  // gets a completion before the records that preceded it.
  EXPECT_EQ(drained.shape(), "bccpf");
  EXPECT_EQ(std::get<std::vector<ScanDirectoryCompletion>>(drained.events[1]).size(), 1000u);
  EXPECT_EQ(std::get<std::vector<ScanDirectoryCompletion>>(drained.events[2]).size(), 1u);
}

// The walk got stuck, its consumer cancelled the scan and its clock went: when the walk comes back
// with an entry, the producer must not read that clock (AddressSanitizer sees any read).
TEST(ScannerTest, AnAbandonedScanNeverReadsItsClockAgain) {
  TemporaryDirectory root;
  struct stat rootStat {};
  ASSERT_EQ(lstat(root.path().c_str(), &rootStat), 0);
  auto enumerator = std::make_shared<ScriptedEnumerator>();
  enumerator->setSteps({scriptedEntry(root / "f", fakeStat(S_IFREG, rootStat.st_dev, 1))});
  std::latch entered{1};
  std::latch release{1};
  // Runs as the walk hands over a step, and so holds up the scan before its first entry is
  // processed.
  enumerator->onStep = [&](std::size_t index) {
    if (index == 0) {
      entered.count_down();
      release.wait();
    }
  };
  auto clock = std::make_unique<ManualClock>();
  Scanner scanner(root.path(), {}, {}, 7, FilesystemMetadataCapturePolicy::disabled(), 0, *clock);
  scanner.enumeratorForTesting = enumerator;
  const ScanEventStream stream = scanner.events(true);
  // Cancelling earlier could stop the scan before it reached the blocked step, and nothing would
  // then come back late.
  entered.wait();

  // This has to return while the producer is still blocked, since the producer is released only
  // two steps later.
  stream.lifetime->cancel();
  clock.reset();
  release.count_down();  // the entry is recorded, then the producer sees the cancellation
}

TEST(ScannerTest, ProgressAlsoComesAfterHalfASecondButOnlyWithNewFiles) {
  ScriptedScan scan;
  const std::uint64_t dev = scan.rootDevice();
  scan.enumerator->setSteps({
      scriptedEntry(scan / "a", fakeStat(S_IFREG, dev, 1)),
      scriptedEntry(scan / "dir", fakeStat(S_IFDIR, dev, 2)),
      scriptedEntry(scan / "c", fakeStat(S_IFREG, dev, 3)),
  });
  // The clock moves before the steps are processed: "a" is seen at 0.501 s, the folder at 1.002 s
  // and "c" at 1.002 s as well.
  scan.enumerator->onStep = [&](std::size_t index) {
    if (index < 2) {
      scan.clock.advance(std::chrono::milliseconds(501));
    }
  };
  const DrainedScan drained = drain(scan.scanner);
  // None at the directory: no file came since the progress at "a". Records wait for the close.
  EXPECT_EQ(drained.shape(), "ppbpf");
  EXPECT_EQ(std::get<ScanProgress>(drained.events[0]).currentPath, scan / "a");
  // By the folder, 501 ms had passed again but no file was new, so the progress then due waited
  // for "c".
  EXPECT_EQ(std::get<ScanProgress>(drained.events[1]).currentPath, scan / "c");
  EXPECT_EQ(std::get<ScanProgress>(drained.events[1]).filesSeen, 2);
  EXPECT_DOUBLE_EQ(std::get<ScanProgress>(drained.events[1]).elapsed, 1.002);
}

// The half second counts from the last progress, also when a thousand files made it.
TEST(ScannerTest, ProgressByCountPutsOffTheNextOneByTime) {
  ScriptedScan scan;
  scan.enumerator->setSteps(numberedFiles(scan, 2002));
  scan.enumerator->onStep = [&](std::size_t index) {
    // Step 1000 moves the clock to 0.3 s, step 2000 to 0.55 s and step 2001 to 0.801 s; the others
    // leave it alone.
    const int milliseconds = index == 1000 ? 300 : index == 2000 ? 250 : index == 2001 ? 251 : 0;
    scan.clock.advance(std::chrono::milliseconds(milliseconds));
  };
  const DrainedScan drained = drain(scan.scanner);
  // By count at 0.3 s; at 0.55 s only 0.25 s had passed since; at 0.801 s the next one.
  EXPECT_EQ(drained.shape(), "bpbppbpf");
  // This progress came with the 2,000th file. Had it not restarted the half second, another would
  // have followed at 0.55 s, for file "2000" and not for "2001".
  EXPECT_DOUBLE_EQ(std::get<ScanProgress>(drained.events[3]).elapsed, 0.3);
  EXPECT_EQ(std::get<ScanProgress>(drained.events[4]).currentPath, scan / "2001");
  EXPECT_DOUBLE_EQ(std::get<ScanProgress>(drained.events[4]).elapsed, 0.801);
}

TEST(ScannerTest, WalkFailuresCloseTheScanWithTheirReasonAfterWhatWasPending) {
  // Builds the failing step as well as the expected message, so both carry the same error text.
  const auto issue = [](std::string path, int errorNumber) {
    return DirectoryReadIssue{path, FileError::fromErrno(errorNumber, "list the folder", path)};
  };
  // The step and the reason are functions because their paths depend on a temporary root that
  // exists only once the scan is made.
  struct Case {
    std::string name;
    std::function<OrderedFilesystemEnumerationStep(const ScriptedScan&)> failingStep;
    std::function<std::string(const ScriptedScan&)> reason;
    std::string shape;
  };
  const std::vector<Case> cases{
      {"read issue at a root that is still there",
       [&](const ScriptedScan& scan) { return issue(scan.root.path(), EACCES); },
       [&](const ScriptedScan& scan) {
         return "cannot read scan root: " + issue(scan.root.path(), EACCES).error.message();
       },
       "ubpf"},
      {"I/O error below the root", [&](const ScriptedScan& scan) { return issue(scan / "sub", EIO); },
       [](const ScriptedScan&) { return std::string("volume disappeared"); }, "ubpf"},
      {"root timed out",
       [](const ScriptedScan& scan) { return EnumerationTimedOut{scan.root.path(), true}; },
       [](const ScriptedScan&) { return std::string("timed out while enumerating the scan root"); }, "ubpf"},
      {"no worker permit", [](const ScriptedScan&) { return EnumerationWorkerBudgetExhausted{}; },
       [](const ScriptedScan&) { return std::string("too many filesystem directory reads remained blocked"); },
       "bpf"},
  };
  for (const Case& testCase : cases) {
    SCOPED_TRACE(testCase.name);
    ScriptedScan scan;
    // The entry after the failure must never be recorded: a failing step ends the walk, while the
    // record before it is still delivered.
    scan.enumerator->setSteps({
        scriptedEntry(scan / "kept", fakeStat(S_IFREG, scan.rootDevice(), 1)),
        testCase.failingStep(scan),
        scriptedEntry(scan / "never", fakeStat(S_IFREG, scan.rootDevice(), 2)),
    });
    const DrainedScan drained = drain(scan.scanner);
    // The failing path is reported first, then the pending record and the closing progress. The
    // missing worker permit concerns no path, so that case has no unreadable item.
    EXPECT_EQ(drained.shape(), testCase.shape);
    EXPECT_EQ(drained.records().size(), 1u);
    EXPECT_EQ(drained.result, failure(testCase.reason(scan)));
  }
}

TEST(ScannerTest, UnreadableItemsBelowTheRootAreReportedAndTheWalkGoesOn) {
  ScriptedScan scan;
  const std::uint64_t dev = scan.rootDevice();
  // Removed between being listed and being looked at: gone, like anything deleted during a scan.
  FilesystemEnumerationEntry vanished{scan / "vanished", std::nullopt, ENOENT, std::nullopt};
  // The entry has no stat data and an error number with no reason of its own, so it falls back to
  // the input/output reason. As it is a single entry and not a failed listing, the scan goes on.
  FilesystemEnumerationEntry strange{scan / "strange", std::nullopt, 100000, std::nullopt};
  scan.enumerator->setSteps({
      scriptedEntry(scan / "a", fakeStat(S_IFREG, dev, 1)),
      vanished,
      strange,
      DirectoryReadIssue{scan / "locked", FileError::fromErrno(EACCES, "list the folder", scan / "locked")},
      DirectoryReadIssue{scan / "removed", FileError::fromErrno(ENOENT, "list the folder", scan / "removed")},
      EnumerationTimedOut{scan / "slow", false},
      scriptedEntry(scan / "b", fakeStat(S_IFREG, dev, 2)),
  });
  const DrainedScan drained = drain(scan.scanner);
  // Each unreadable item goes out at the next flush point, ahead of records still pending.
  EXPECT_EQ(drained.shape(), "uuubpf");
  std::vector<std::pair<std::string, ScanUnreadableReason>> observed;
  for (std::size_t index = 0; index < 3; ++index) {
    const auto& observation = std::get<ScanUnreadableUpdate>(drained.events[index]).observation;
    observed.emplace_back(observation.path, observation.reason);
  }
  // Five of the scripted steps are failures, but the two with ENOENT are passed over without a
  // report.
  EXPECT_EQ(observed, (std::vector<std::pair<std::string, ScanUnreadableReason>>{
                          {scan / "strange", ScanUnreadableReason::inputOutput},
                          {scan / "locked", ScanUnreadableReason::permissionDenied},
                          {scan / "slow", ScanUnreadableReason::enumerationTimedOut},
                      }));
  EXPECT_EQ(drained.records().size(), 2u);
  // The vanished entry gets the empty settlement, like an excluded one, so the walk has nothing to
  // do for it.
  EXPECT_EQ(scan.enumerator->settlements()[1], EntrySettlement{});
  // The two items that disappeared are missing from both counts, so only the three reported ones
  // are in them.
  EXPECT_EQ(drained.finalProgress().unreadableCount, 3);
  EXPECT_EQ(drained.finalProgress().skippedCount, 3);
  EXPECT_EQ(drained.result, (ScanTerminalResult{ScanCompletion::completed(), ScanFailureCategory::none}));
}

TEST(ScannerTest, CancellationIsNoticedByTheSixtyFourthEntryAtTheLatest) {
  ScriptedScan scan;
  scan.enumerator->setSteps(numberedFiles(scan, 200));
  std::latch producerFinished{1};
  scan.scanner.producerDidFinishForTesting = [&] { producerFinished.count_down(); };
  std::latch streamReturned{1};
  ScanEventStream* started = nullptr;
  // The producer may reach this step before `events()` has returned, so it waits for the latch
  // before it uses the pointer, which is null until then.
  scan.enumerator->onStep = [&](std::size_t index) {
    if (index == 9) {
      streamReturned.wait();
      started->lifetime->cancel();
    }
  };
  ScanEventStream stream = scan.scanner.events(false);
  started = &stream;
  streamReturned.count_down();
  ScanEventIterator iterator = stream.makeIterator();
  while (iterator.next()) {
  }
  // The end of the stream does not mean that the producer has stopped, so the settlements are read
  // only after its own hook has run.
  producerFinished.wait();
  const auto settlements = scan.enumerator->settlements();
  // The scan is cancelled at the tenth entry, but the producer looks for a cancellation only at
  // intervals. It notices at entry 64 and answers that one with the empty settlement instead of
  // asking for the remaining 136.
  ASSERT_EQ(settlements.size(), 64u);
  EXPECT_EQ(settlements.back(), EntrySettlement{});
  EXPECT_EQ(stream.terminalResult(), (ScanTerminalResult{ScanCompletion::cancelled(), ScanFailureCategory::cancelled}));
}

TEST(ScannerTest, ACancelledWalkSendsItsPendingRecordsThenFinishedCancelled) {
  ScriptedScan scan;
  scan.enumerator->setSteps({
      scriptedEntry(scan / "a", fakeStat(S_IFREG, scan.rootDevice(), 1)),
      EnumerationCancelled{},
  });
  const DrainedScan drained = drain(scan.scanner);
  // The pending record is still delivered, but unlike the other endings this one has no closing
  // progress.
  EXPECT_EQ(drained.shape(), "bf");
  EXPECT_EQ(drained.result, (ScanTerminalResult{ScanCompletion::cancelled(), ScanFailureCategory::cancelled}));
}

TEST(ScannerTest, AStreamCancelledBeforeTheWalkStoresCancelledAndEveryHookRuns) {
  ScriptedScan scan;
  ScanEventStream* stream = nullptr;
  std::latch streamReturned{1};
  std::atomic<int> finishedCalls{0};
  // Holds the producer until the test has stored the pointer, then cancels from the producer's
  // side before any entry is taken.
  scan.scanner.enumerationDidStartForTesting = [&] {
    streamReturned.wait();
    stream->lifetime->cancel();
  };
  scan.scanner.producerDidFinishForTesting = [&] { ++finishedCalls; };
  std::shared_ptr<ScanTerminalResultStore> results;
  {
    ScanEventStream started = scan.scanner.events(false);
    stream = &started;
    streamReturned.count_down();
    // A reference of its own keeps the result store alive after the stream has gone.
    results = started.terminalResultStore;
    ScanEventIterator iterator = started.makeIterator();
    // The consumer gets no event at all, not even a finish, so the stored result is the only place
    // that tells how the scan ended.
    EXPECT_EQ(iterator.next(), std::nullopt);
  }  // the stream's lifetime goes last here and waits for the producer
  EXPECT_EQ(results->storedResult(),
            (ScanTerminalResult{ScanCompletion::cancelled(), ScanFailureCategory::cancelled}));
  EXPECT_EQ(finishedCalls.load(), 1);
}

// Its own thread's processor time, burnt until it grew by `seconds`.
void burnThreadTime(double seconds) {
  // Counts processor time of the calling thread only, so time spent waiting or displaced by other
  // threads does not shorten the work.
  const auto threadSeconds = [] {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
  };
  const double start = threadSeconds();
  // Being volatile, the additions cannot be optimized away.
  volatile std::uint64_t sink = 0;
  while (threadSeconds() - start < seconds) {
    sink = sink + 1;
  }
}

// Neither the pause function nor the delay holds anything up, so the scan runs at full speed while
// its threads' time is still tallied.
class NeverPausingScanThrottle final : public RecoveryScanThrottle {
 public:
  NeverPausingScanThrottle() : RecoveryScanThrottle([](Clock::Duration, std::stop_token) {}) {}
  Clock::Duration nextDelay() override { return Clock::Duration::zero(); }
};

// What the throttle must leave out of the loads it weighs: the walkers' time (a folder's listing
// hook runs on them), the producer's and the consumer's, each here made to take 30 ms.
TEST(ScannerTest, APacedScanCountsItsOwnThreadsTimeInItsThrottlesTally) {
  TemporaryDirectory root;
  for (const char* folder : {"a", "b", "c"}) {
    ASSERT_EQ(mkdir((root / folder).c_str(), 0755), 0);
  }
  Scanner scanner(root.path(), {}, {}, 1, FilesystemMetadataCapturePolicy::disabled(), 0);
  auto throttle = std::make_shared<NeverPausingScanThrottle>();
  // Set before the scan starts; the stream then has to carry the same object, which is checked
  // below.
  scanner.recoveryThrottle = throttle;
  std::atomic<bool> walkerBurnt{false};
  scanner.folderWillBeListed = [&](std::string_view, int) {
    // The hook runs for several folders and possibly on several walkers. The atomic exchange lets
    // only the first call burn time, so the walkers' share stays at 30 ms.
    if (!walkerBurnt.exchange(true)) {
      burnThreadTime(0.03);
    }
  };
  scanner.enumerationDidStartForTesting = [] { burnThreadTime(0.03); };
  ScanEventStream stream = scanner.events(false);
  ASSERT_EQ(stream.recoveryThrottle, throttle);
  ScanEventIterator iterator = stream.makeIterator();
  MainQueue consumer;
  bool ended = false;
  bool consumerBurnt = false;
  // Each event asks for the next one by passing this same function again, so it has to outlive the
  // loop. An empty event or the completion ends the chain.
  std::function<void(std::optional<ScanEvent>)> handle = [&](std::optional<ScanEvent> event) {
    if (!event || std::holds_alternative<ScanCompletion>(*event)) {
      ended = true;
      return;
    }
    // A plain flag will do, as the handler runs only while this thread drains the queue.
    if (!std::exchange(consumerBurnt, true)) {
      burnThreadTime(0.03);
    }
    iterator.nextAsync(consumer, handle);
  };
  iterator.nextAsync(consumer, handle);
  // The time limit turns a scan that never ends into a failure instead of a hang.
  ASSERT_TRUE(consumer.drainUntil([&] { return ended; }, std::chrono::seconds(30)));
  EXPECT_TRUE(walkerBurnt);
  // Three shares of 30 ms make 0.09 s, and the bound sits just below to allow for rounding. If one
  // of the three threads were left out, only about 0.06 s would be tallied.
  EXPECT_GE(throttle->pacedWork->seconds(), 0.089);
}

}  // namespace
}  // namespace quorrel
