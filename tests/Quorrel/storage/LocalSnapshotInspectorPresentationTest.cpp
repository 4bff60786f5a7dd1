/*
 * Checks the texts, rows and enabled states that Presentation::of derives from an inspector state
 * and a given time. The helpers build one base state with two restore points and one foreign
 * snapshot, and tests copy it and change only the fields they are about. Time is passed in rather
 * than read from a clock, so ages come out the same on every run. The last test covers the age
 * wording by itself.
 */
#include "Quorrel/storage/LocalSnapshotInspectorPresentation.h"

#include <gtest/gtest.h>

namespace quorrel {
namespace {

using namespace std::chrono_literals;
using Presentation = LocalSnapshotInspectorPresentation;

// Noon on 8 March 2024, counted from the epoch without a time zone. The record dates and the
// expected ages below are all worked out from this moment.
const Timestamp kInspectorNow =
    Timestamp(std::chrono::sys_days{std::chrono::year{2024} / 3 / 8}.time_since_epoch() + 12h);

// Fills all the bytes with one value so that the expected short identifier can be read off: a fill
// of 5 gives "05050505".
Uuid inspectorUuid(std::uint8_t fill) {
  Uuid uuid;
  uuid.bytes.fill(fill);
  return uuid;
}

// The day serves as identifier, as part of the name and as the base of the age. It has to be a
// single digit, because the name puts a literal 0 in front of it.
LocalSnapshotRecord inspectedRestorePoint(
    std::uint8_t day, SnapshotDeletionEligibility eligibility = SnapshotDeletionEligibility::eligible) {
  // For day 5 the age is 24 * (8 - 5) + 2 = 74 hours, which is 3 days and 2 hours and puts the
  // creation at 10:00 on 5 March, in step with the 100000 in the name.
  return LocalSnapshotRecord{.id = inspectorUuid(day),
                             .xid = std::nullopt,
                             .name = "com.apple.TimeMachine.2024-03-0" + std::to_string(day) + "-100000.local",
                             .createdAt = kInspectorNow - std::chrono::hours(24 * (8 - day) + 2),
                             .volumeID = inspectorUuid(0xD0),
                             .volumeMountPoint = "/media/alex/Data",
                             .volumeRole = SnapshotVolumeRole::data,
                             .purgeable = true,
                             .classification = SnapshotClassification::timeMachineLocal,
                             .deletionEligibility = eligibility,
                             .estimatedReclaimableBytes = std::nullopt};
}

LocalSnapshotRecord inspectedOtherSnapshot() {
  // Day 9 gives the identifier 09090909; the date that goes with it would lie after kInspectorNow
  // and is cleared below. The record stays marked purgeable, so its protected look has to come
  // from the classification and eligibility.
  LocalSnapshotRecord record = inspectedRestorePoint(9);
  record.name = "backup-tool-nightly";
  record.createdAt = std::nullopt;
  record.classification = SnapshotClassification::thirdPartyOrUnknown;
  record.deletionEligibility = SnapshotDeletionEligibility::unknownOwner;
  return record;
}

LocalSnapshotInspectorState purgeableState() {
  // The foreign snapshot stands between the two restore points, so rows must be sorted out by
  // classification and not by position. The restore points keep their order: day 5 is row 0 and
  // day 6 is row 1.
  return LocalSnapshotInspectorState{
      .inventory = {{inspectedRestorePoint(5), inspectedOtherSnapshot(), inspectedRestorePoint(6)}, std::nullopt},
      .scanScope = StorageAccountingScanScope::wholeVolume,
      .purgeState = {},
      .deletingSnapshotID = std::nullopt,
      .purgeCapabilityAvailable = true,
      .operatingSystemTested = true,
      .readOnlyMode = false};
}

TEST(LocalSnapshotInspectorPresentation, OffersPurgeAndRowDeletesForAVerifiedVolume) {
  const Presentation shown = Presentation::of(purgeableState(), kInspectorNow);
  EXPECT_TRUE(shown.showsPurgeControls);
  EXPECT_TRUE(shown.purgeButtonEnabled);
  EXPECT_EQ(shown.purgeButtonTitle, "Delete All…");
  EXPECT_EQ(shown.scopeNote, std::nullopt);
  ASSERT_EQ(shown.restorePointRows.size(), 2u);
  ASSERT_EQ(shown.otherRows.size(), 1u);
  const Presentation::Row& first = shown.restorePointRows.front();
  EXPECT_EQ(first.shortIdentifier, "Snapshot 05050505");
  EXPECT_EQ(first.badge, "Local Restore Point");
  EXPECT_TRUE(first.showsDeleteButton && first.deleteEnabled && !first.showsDeleteProgress);
  EXPECT_EQ(first.status, "Eligible for purge after confirmation");
  EXPECT_EQ(first.age, "3 days, 2 hours old");
  EXPECT_EQ(first.deleteConfirmationTitle, "Delete Snapshot 05050505?");
  const Presentation::Row& other = shown.otherRows.front();
  EXPECT_EQ(other.badge, "Protected");
  EXPECT_FALSE(other.showsDeleteButton);
  EXPECT_EQ(other.date, "Not reported by the system");
  EXPECT_EQ(other.age, "Age not reported by the system");
  EXPECT_EQ(other.accessibleLabel,
            "Snapshot 09090909. Other or unknown local snapshot. Unknown ownership — no action available.");
  // The count covers the two restore points only, not the three records in the inventory.
  EXPECT_EQ(shown.purgeConfirmationTitle, "Purge 2 local restore points?");
  EXPECT_EQ(shown.purgeConfirmationButton, "Purge 2 Restore Points");
  EXPECT_TRUE(shown.purgeConfirmationMessage.starts_with(
      "This permanently removes these local restore points. Versions available only in them may be lost"));
}

TEST(LocalSnapshotInspectorPresentation, WithoutRestorePointsShowsNoPurgeControls) {
  LocalSnapshotInspectorState state = purgeableState();
  // Replaces both the records and the problem. The problem text is expected to come through
  // unchanged.
  state.inventory = {{inspectedOtherSnapshot()}, "Local snapshot verification failed."};
  // A scan of less than the whole volume is what brings up the scope note, which the base state
  // goes without.
  state.scanScope = StorageAccountingScanScope::subtree;
  const Presentation shown = Presentation::of(state, kInspectorNow);
  EXPECT_FALSE(shown.showsPurgeControls);
  EXPECT_TRUE(shown.restorePointRows.empty());
  EXPECT_EQ(shown.restorePointsEmptyText, "No positively identified local restore points were reported.");
  EXPECT_EQ(shown.problem, "Local snapshot verification failed.");
  EXPECT_TRUE(shown.scopeNote.has_value());
}

TEST(LocalSnapshotInspectorPresentation, ReadOnlyModeDisablesPurgeSayingWhyAndHidesRowDeletes) {
  LocalSnapshotInspectorState state = purgeableState();
  state.readOnlyMode = true;
  const Presentation shown = Presentation::of(state, kInspectorNow);
  EXPECT_TRUE(shown.showsPurgeControls);
  EXPECT_FALSE(shown.purgeButtonEnabled);
  // The purge button stays in view, disabled, with the reason as its help text, while the delete
  // buttons of the rows vanish altogether.
  EXPECT_EQ(shown.purgeButtonHelp, "Turn off Read-Only Mode in Settings > Safety before purging local restore points.");
  for (const Presentation::Row& row : shown.restorePointRows) {
    EXPECT_FALSE(row.showsDeleteButton);
  }
}

TEST(LocalSnapshotInspectorPresentation, ARunningDeletionDisablesEveryOtherAction) {
  LocalSnapshotInspectorState state = purgeableState();
  // Running stands for a single deletion as well as for a purge, and this identifier tells them
  // apart. It belongs to the day 6 record, so row 1 shows progress while row 0 is merely disabled.
  state.deletingSnapshotID = inspectorUuid(6);
  state.purgeState.value = LocalSnapshotPurgeState::Running{};
  const Presentation deleting = Presentation::of(state, kInspectorNow);
  EXPECT_FALSE(deleting.purgeButtonEnabled);
  EXPECT_EQ(deleting.purgeButtonTitle, "Delete All…");  // a single deletion, not a purge
  EXPECT_FALSE(deleting.showsPurgeProgress);
  EXPECT_FALSE(deleting.restorePointRows[0].deleteEnabled);
  EXPECT_FALSE(deleting.restorePointRows[0].showsDeleteProgress);
  EXPECT_TRUE(deleting.restorePointRows[1].showsDeleteButton);
  EXPECT_FALSE(deleting.restorePointRows[1].deleteEnabled);
  EXPECT_TRUE(deleting.restorePointRows[1].showsDeleteProgress);

  // With no single snapshot named, the same Running value now means a purge of all, so the title,
  // progress and banner change.
  state.deletingSnapshotID = std::nullopt;
  const Presentation purging = Presentation::of(state, kInspectorNow);
  EXPECT_EQ(purging.purgeButtonTitle, "Deleting…");
  EXPECT_TRUE(purging.showsPurgeProgress);
  ASSERT_TRUE(purging.banner.has_value());
  EXPECT_EQ(purging.banner->tone, Presentation::BannerTone::running);

  // An error is a finished state: the button can be used again for another try, and the count of 2
  // given here appears in the banner text.
  state.purgeState.value = LocalSnapshotPurgeError::counted(LocalSnapshotPurgeErrorCode::verificationFailed, 2);
  const Presentation failed = Presentation::of(state, kInspectorNow);
  EXPECT_TRUE(failed.purgeButtonEnabled);
  EXPECT_EQ(failed.banner, (Presentation::Banner{Presentation::BannerTone::failed,
                                                 "The system reported completion, but 2 local restore points remain. "
                                                 "Review the refreshed inventory."}));
}

TEST(LocalSnapshotInspectorPresentation, OneRestorePointIsNamedInTheSingular) {
  LocalSnapshotInspectorState state = purgeableState();
  // Only the records are replaced. With one left, the title, the button and the message each have
  // to switch to the singular, pronoun included.
  state.inventory.records = {inspectedRestorePoint(5)};
  const Presentation shown = Presentation::of(state, kInspectorNow);
  EXPECT_EQ(shown.purgeConfirmationTitle, "Purge 1 local restore point?");
  EXPECT_EQ(shown.purgeConfirmationButton, "Purge 1 Restore Point");
  EXPECT_TRUE(shown.purgeConfirmationMessage.starts_with(
      "This permanently removes this local restore point. Versions available only in it may be lost"));
}

TEST(LocalSnapshotAgeText, ShowsTwoUnitsAndNeverSeconds) {
  // Units of zero are left out, as in "2 hours old", unless nothing else remains: 59 seconds reads
  // "0 minutes old". A negative age, from a snapshot dated after now, gives the same text. Days
  // are not gathered into months, so 30 days stay 30 days.
  const std::pair<std::chrono::seconds, std::string_view> ages[] = {
      {90min, "1 hour, 30 minutes old"},
      {3 * 24h + 2h + 59s, "3 days, 2 hours old"},
      {2h, "2 hours old"},
      {59s, "0 minutes old"},
      {-5min, "0 minutes old"},
      {24h, "1 day old"},
      {30 * 24h + 1h, "30 days, 1 hour old"},
  };
  for (const auto& [age, text] : ages) {
    // The creation time is worked back from the wanted age; on a failure the age in seconds tells
    // which entry it was.
    EXPECT_EQ(localSnapshotAgeText(kInspectorNow - age, kInspectorNow), text) << age.count();
  }
  // An absent date has its own text, so it cannot be mistaken for an age of zero.
  EXPECT_EQ(localSnapshotAgeText(std::nullopt, kInspectorNow), "Age not reported by the system");
}

}  // namespace
}  // namespace quorrel
