/*
 * Tests the texts that explain a storage result: its status, the single metrics, the homes of
 * other users that could not be measured, and the other used space. Each test builds small results
 * or observations by hand and checks the wording or the list made from them. Most texts are
 * compared by their beginning or ending, which leaves the rest of the wording free to change.
 */
#include <gtest/gtest.h>

#include "Quorrel/storage/OtherUsedSpaceExplanation.h"
#include "Quorrel/storage/OtherUserHomesEvidencePresentation.h"
#include "Quorrel/storage/StorageAccountingStatusPresentation.h"
#include "Quorrel/storage/StorageMetricExplanation.h"

namespace quorrel {
namespace {

using Completeness = StorageAccountingCompleteness;
using Consistency = StorageAccountingConsistency;
using Scope = StorageAccountingScanScope;
using Tone = StorageAccountingStatusPresentation::Tone;

// Unavailable wins over conflicting readings, and those win over partial coverage. The positive
// title needs both a complete scan and consistent figures; the last row shows that complete alone
// is not enough.
TEST(StorageAccountingStatusTest, CompletenessThenConsistencyDecideTheStatus) {
  struct Case {
    Completeness completeness;
    Consistency consistency;
    std::string title;
    Tone tone;
    std::string arithmetic;
  };
  const std::vector<Case> cases{
      {Completeness::unavailable, Consistency::inconsistent, "Storage accounting unavailable", Tone::unavailable,
       "Conflicting"},
      {Completeness::partial, Consistency::inconsistent, "Storage readings don't add up", Tone::problem, "Conflicting"},
      {Completeness::complete, Consistency::consistent, "Whole-volume accounting adds up", Tone::positive, "Adds up"},
      {Completeness::partial, Consistency::consistent, "Partial accounting", Tone::caution, "Adds up"},
      {Completeness::complete, Consistency::indeterminate, "Partial accounting", Tone::caution, "Not checkable"},
  };
  for (const Case& tested : cases) {
    StorageAccountingResult result;
    result.completeness = tested.completeness;
    result.consistency = tested.consistency;
    // The scope is the same in all rows and the titles still differ, so it affects the first fact
    // and not the title.
    result.scanScope = Scope::subtree;
    const auto status = StorageAccountingStatusPresentation::of(result);
    EXPECT_EQ(status.title, tested.title);
    EXPECT_EQ(status.tone, tested.tone) << tested.title;
    // Stops here if the number is wrong, since the lines below read by index.
    ASSERT_EQ(status.facts.size(), 4U);
    EXPECT_EQ(status.facts[0].value, "Selected folder");
    EXPECT_EQ(status.facts[1].value, tested.arithmetic);
    EXPECT_EQ(status.facts[2].value, "Unavailable");
    EXPECT_EQ(status.facts[3].label, "Deletion forecast");
  }
}

// When only a folder was scanned, the remainder also holds the files outside it, so label, meaning
// and caution must say so. The question stays the same.
TEST(StorageMetricExplanationTest, TheRemainderNamesWhatAFolderScanLeavesOut) {
  EXPECT_EQ(storageMetricLabel(StorageMetricKind::residual, Scope::wholeVolume), "System, shared, or unexplained");
  // An unknown scope gets the wider label, as it can't be claimed that the whole volume was
  // scanned.
  EXPECT_EQ(storageMetricLabel(StorageMetricKind::residual, Scope::unknown),
            "Unscanned volume, system, shared, or unexplained");
  const auto whole = StorageMetricExplanation::of(StorageMetricKind::residual, Scope::wholeVolume);
  const auto folder = StorageMetricExplanation::of(StorageMetricKind::residual, Scope::subtree);
  EXPECT_TRUE(whole.caution.ends_with(" other unattributed blocks.")) << whole.caution;
  EXPECT_TRUE(folder.caution.ends_with(" every file outside the selected scan folder.")) << folder.caution;
  EXPECT_NE(whole.meaning, folder.meaning);
  EXPECT_EQ(whole.question, folder.question);
  // Free space is measured for the volume, so its explanation does not depend on the scope.
  EXPECT_EQ(StorageMetricExplanation::of(StorageMetricKind::basicFree, Scope::subtree),
            StorageMetricExplanation::of(StorageMetricKind::basicFree, Scope::wholeVolume));
  EXPECT_EQ(fromRawValue<StorageMetricKind>("opportunisticAvailable"), StorageMetricKind::opportunisticAvailable);
  // The bar uses "free" as a band id, but it is not the raw value of a metric.
  EXPECT_EQ(fromRawValue<StorageMetricKind>("free"), std::nullopt);
}

// Denied permission is the reason that counts as evidence for a closed home.
ScanUnreadableObservation deniedAt(std::string path) {
  return {std::move(path), ScanUnreadableReason::permissionDenied, {}, {}};
}

// The outcome is a parameter because the early check also reports homes that were accessible.
ScanAccessCheckObservation closedHome(std::string path, ScanAccessCheckOutcome outcome) {
  ScanAccessCheckObservation observation;
  observation.path = std::move(path);
  observation.kind = ScanAccessCheckKind::otherUserHome;
  observation.outcome = outcome;
  return observation;
}

// Brings together two sources, the paths the scan could not read and the early check of the homes,
// and cuts each path down to the home it lies in.
TEST(OtherUserHomesEvidenceTest, ListsOtherHomesButNotTheSharedFolderOrOurOwn) {
  // Three homes come out of this list: bo, and cy under two prefixes. Shared is no user, ALEX is
  // our own home in other letter case, the long path to alex is our own home again, /home names no
  // user, and dee failed with a read error, not a denial.
  const std::vector<ScanUnreadableObservation> unreadable{
      deniedAt("/home/bo/.ssh"),       deniedAt("/Users/Shared/cache"),   deniedAt("/Users/ALEX/Library"),
      deniedAt("/System/Volumes/Data/Users/alex/x"), deniedAt("/Users/cy/Music"), deniedAt("/System/Volumes/Data/Users/cy"),
      deniedAt("/home"),               {"/home/dee/file", ScanUnreadableReason::inputOutput, {}, {}}};
  // Eve is known from this check alone, bo is also in the scan's list, and fay could be opened and
  // must not appear.
  const std::vector<ScanAccessCheckObservation> early{
      closedHome("/home/eve", ScanAccessCheckOutcome::posixDenied),
      closedHome("/home/bo", ScanAccessCheckOutcome::posixDenied),
      closedHome("/home/fay", ScanAccessCheckOutcome::accessible)};
  const auto partial = OtherUserHomesEvidencePresentation::of(early, unreadable, ScanCoverageOutcome::partial, "/Users/alex");
  ASSERT_TRUE(partial);
  // Sorted by bytes, so the capital letters of /System and /Users come before /home.
  EXPECT_EQ(partial->homePaths, (std::vector<std::string>{"/System/Volumes/Data/Users/cy", "/Users/cy", "/home/bo",
                                                          "/home/eve"}))
      << "one home under two prefixes is listed once per prefix";
  // Lists the homes for which the early check is the sole evidence; bo is left out because the
  // scan itself met the denial.
  EXPECT_EQ(partial->earlyAccessCheckHomePaths, (std::vector<std::string>{"/home/eve"}));
  EXPECT_TRUE(partial->summary().starts_with("Quorrel could not fully measure 4 other user homes. "));

  // Eve is dropped here, which leaves bo as the single home and puts the summary in the singular.
  const auto complete = OtherUserHomesEvidencePresentation::of(early, {deniedAt("/home/bo/x")},
                                                               ScanCoverageOutcome::complete, "/home/alex");
  ASSERT_TRUE(complete);
  EXPECT_TRUE(complete->earlyAccessCheckHomePaths.empty()) << "a completed scan ignores the early check";
  EXPECT_TRUE(complete->summary().starts_with("Quorrel could not fully measure 1 other user home. "));

  EXPECT_EQ(OtherUserHomesEvidencePresentation::of({}, {deniedAt("/home/alex/.cache")}, ScanCoverageOutcome::partial,
                                                   "/home/alex"),
            std::nullopt)
      << "our own home";
}

// The third paragraph depends on the inventory: not read yet, read with a problem, or the number
// of restore points.
TEST(OtherUsedSpaceExplanationTest, SaysWhatTheRestorePointsMightHold) {
  LocalSnapshotRecord restorePoint;
  restorePoint.classification = SnapshotClassification::timeMachineLocal;
  LocalSnapshotRecord other;
  other.classification = SnapshotClassification::macOSSystemOrUpdate;
  struct Case {
    std::optional<LocalSnapshotInventory> inventory;
    std::string paragraph;
  };
  // A problem hides the count even though a record is present. Snapshots of another class are not
  // counted, so one of each gives 1, and a lone system snapshot gives none.
  const std::vector<Case> cases{
      {std::nullopt, "Local restore-point evidence is still being read."},
      {LocalSnapshotInventory{{restorePoint}, "busy"}, "Quorrel could not verify local snapshot evidence: busy"},
      {LocalSnapshotInventory{{restorePoint, other}, {}}, "1 local restore point was found. "},
      {LocalSnapshotInventory{{restorePoint, restorePoint}, {}}, "2 local restore points were found. "},
      {LocalSnapshotInventory{{other}, {}}, "No local restore points were reported for this volume when sampled."},
  };
  for (const Case& tested : cases) {
    const auto explanation = OtherUsedSpaceExplanation::of(Scope::wholeVolume, tested.inventory);
    ASSERT_EQ(explanation.details.size(), 3U);
    EXPECT_TRUE(explanation.details[2].starts_with(tested.paragraph)) << explanation.details[2];
  }
  // With an unknown scope the first paragraph must not speak as if the whole volume had been
  // scanned.
  EXPECT_TRUE(OtherUsedSpaceExplanation::of(Scope::unknown, std::nullopt).details[0].starts_with("Most of this"));
}

}  // namespace
}  // namespace quorrel
