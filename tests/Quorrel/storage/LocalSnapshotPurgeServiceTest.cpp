/*
 * Tests the purge of local snapshots from the availability decision and the reading of the backup
 * status to the service and its messages. The service tests run against a scripted runner, which
 * logs each command instead of starting it, and a reader that hands out prepared inventories. A
 * test first fills the scripted answers, then builds the service through the fixture, runs one
 * purge or delete, and compares the result and the log. The runner, the inventories and the
 * Read-Only Mode answers are fixture members that the service reaches while it runs, so they must
 * be set before the call.
 */
#include "Quorrel/storage/LocalSnapshotPurgeService.h"

#include <gtest/gtest.h>

#include <deque>
#include <mutex>

#include "Quorrel/storage/LocalSnapshotPurgeAvailability.h"

namespace quorrel {
namespace {

using Availability = LocalSnapshotPurgeAvailability;
using PurgeCode = LocalSnapshotPurgeErrorCode;

// Fills all bytes with one value, so two ids are equal exactly when their fill is:
// purgeTestUuid(2) finds the record made by restorePoint(2).
Uuid purgeTestUuid(std::uint8_t fill) {
  Uuid uuid;
  uuid.bytes.fill(fill);
  return uuid;
}

// The volume fills lie well above the small numbers used as snapshot ids, so a volume id can't be
// mistaken for a snapshot id in a failed comparison.
const Uuid kDataVolume = purgeTestUuid(0xD0);
const Uuid kOtherVolume = purgeTestUuid(0xE0);

// Builds an eligible Time Machine record in which the day serves as id, xid and date. The day must
// be a single digit because the name puts a 0 before it: 2 gives 2024-03-02, while 10 would give
// 2024-03-010.
LocalSnapshotRecord restorePoint(std::uint8_t day, const std::string& mountPoint = "/Volumes/Data",
                                 const Uuid& volume = kDataVolume) {
  return LocalSnapshotRecord{.id = purgeTestUuid(day),
                             .xid = day,
                             .name = "com.apple.TimeMachine.2024-03-0" + std::to_string(day) + "-100000.local",
                             .createdAt = std::nullopt,
                             .volumeID = volume,
                             .volumeMountPoint = mountPoint,
                             .volumeRole = SnapshotVolumeRole::data,
                             .purgeable = true,
                             .classification = SnapshotClassification::timeMachineLocal,
                             .deletionEligibility = SnapshotDeletionEligibility::eligible,
                             .estimatedReclaimableBytes = std::nullopt};
}

// A snapshot on the same volume that must not count as a restore point. It keeps the id of day 9
// and the purgeable flag, so name, classification and eligibility are what set it apart.
LocalSnapshotRecord otherSnapshot() {
  LocalSnapshotRecord record = restorePoint(9);
  record.name = "backup-tool-nightly";
  record.classification = SnapshotClassification::thirdPartyOrUnknown;
  record.deletionEligibility = SnapshotDeletionEligibility::unknownOwner;
  return record;
}

// Without a problem text the inventory stands for one that was read in full.
LocalSnapshotInventory inventoryOf(std::vector<LocalSnapshotRecord> records,
                                   std::optional<std::string> problem = std::nullopt) {
  return LocalSnapshotInventory{std::move(records), std::move(problem)};
}

// The rows overlap on purpose: where several rules could apply, the expected value shows which one
// decides. Without a restore point the answer is the same with or without a problem, read-only
// wins over the app store edition, and that wins over an untested system.
TEST(LocalSnapshotPurgeAvailability, FollowsTheFirstRuleThatApplies) {
  LocalSnapshotRecord unpurgeable = restorePoint(2);
  unpurgeable.purgeable = false;
  // An absent flag is not the same as false: the table lets it pass as available, whereas false
  // makes the inventory unverified.
  LocalSnapshotRecord purgeableUnknown = restorePoint(2);
  purgeableUnknown.purgeable = std::nullopt;
  // The name has the right shape, but February 2024 ended on the 29th, so a check of the digits'
  // pattern alone would accept it.
  LocalSnapshotRecord impossibleDate = restorePoint(2);
  impossibleDate.name = "com.apple.TimeMachine.2024-02-30-100000.local";
  struct Case {
    const char* name;
    LocalSnapshotInventory inventory;
    // The rows give these three in this order, after the inventory: read-only, capable, tested.
    bool readOnly = false, capable = true, tested = true;
    Availability expected;
  };
  const Case cases[] = {
      {"only other snapshots", inventoryOf({otherSnapshot()}), false, true, true,
       Availability::noVerifiedRestorePoints},
      {"only other snapshots, with a problem", inventoryOf({otherSnapshot()}, "Local snapshot verification failed."),
       false, true, true, Availability::noVerifiedRestorePoints},
      {"a problem", inventoryOf({restorePoint(1)}, "Source volume verification failed."), false, true, true,
       Availability::unverifiedInventory},
      {"two volumes", inventoryOf({restorePoint(1), restorePoint(2, "/Volumes/Other", kOtherVolume)}), false, true,
       true, Availability::unverifiedInventory},
      {"purgeable false", inventoryOf({restorePoint(1), unpurgeable}), false, true, true,
       Availability::unverifiedInventory},
      {"purgeable absent", inventoryOf({restorePoint(1), purgeableUnknown}), false, true, true,
       Availability::available},
      {"a name whose date does not exist", inventoryOf({restorePoint(1), impossibleDate}), false, true, true,
       Availability::unverifiedInventory},
      {"trailing slash", inventoryOf({restorePoint(1, "/Volumes/Data/")}), false, true, true,
       Availability::unverifiedInventory},
      {"read-only and app store", inventoryOf({restorePoint(1)}), true, false, false, Availability::readOnlyMode},
      {"app store", inventoryOf({restorePoint(1)}), false, false, false, Availability::appStoreEdition},
      {"untested", inventoryOf({restorePoint(1)}), false, true, false, Availability::unsupportedOperatingSystem},
      {"available", inventoryOf({restorePoint(1), otherSnapshot()}), false, true, true, Availability::available},
  };
  for (const Case& availabilityCase : cases) {
    EXPECT_EQ(localSnapshotPurgeAvailability(availabilityCase.inventory, availabilityCase.readOnly,
                                             availabilityCase.capable, availabilityCase.tested),
              availabilityCase.expected)
        << availabilityCase.name;
  }
}

// Wraps the same status text in eight kinds of line break, among them the Unicode ones that take
// several bytes in UTF-8. The Running line is indented and sits between others, so it is found
// only if the text is split at that break.
TEST(LocalSnapshotBackupActivity, ReadsTheRunningLineAcrossEveryLineBreak) {
  for (const std::string_view lineBreak : {"\n", "\r", "\r\n", "\v", "\f", "\u0085", "\u2028", "\u2029"}) {
    // Captures the line break by reference, so it is valid only within this pass of the loop.
    const auto status = [&](std::string_view value) {
      return "Backup session status:" + std::string(lineBreak) + "{" + std::string(lineBreak) +
             "    ClientID = \"com.apple.backupd\";" + std::string(lineBreak) + "    Running = " + std::string(value) +
             ";" + std::string(lineBreak) + "}" + std::string(lineBreak);
    };
    EXPECT_EQ(localSnapshotBackupActivity(status("0")), LocalSnapshotBackupActivity::idle) << lineBreak;
    EXPECT_EQ(localSnapshotBackupActivity(status("1")), LocalSnapshotBackupActivity::running) << lineBreak;
    // Just 0 and 1 decide the activity; another number must not be taken for idle, since idle is
    // what lets a delete go on.
    EXPECT_EQ(localSnapshotBackupActivity(status("2")), LocalSnapshotBackupActivity::unknown) << lineBreak;
  }
  // Neither the spaces round the equals sign nor the closing semicolon are required.
  EXPECT_EQ(localSnapshotBackupActivity("Running=1"), LocalSnapshotBackupActivity::running);
  // Percent has a matching value under another key, and NotRunning contains the key as its ending.
  // A plain search for "Running = 0" would call this idle.
  EXPECT_EQ(localSnapshotBackupActivity("Percent = 1;\nNotRunning = 0;\n"), LocalSnapshotBackupActivity::unknown);
  EXPECT_EQ(localSnapshotBackupActivity(""), LocalSnapshotBackupActivity::unknown);
  // The byte 0xff can't occur in UTF-8. The text as a whole is then unknown, although a readable
  // Running = 0 stands before it.
  EXPECT_EQ(localSnapshotBackupActivity("Running = 0;\xff\n"), LocalSnapshotBackupActivity::unknown);
}

// The backup tool as the service meets it: a scripted status, a scripted delete, every run logged.
class ScriptedSnapshotRunner final : public LocalSnapshotCommandRunning {
 public:
  // Idle unless a test changes it, so that a purge gets past the backup check.
  std::string statusOutput = "{\n    Running = 0;\n}\n";
  // Exit status of the delete command; the status command always exits with 0.
  int deleteStatus = 0;
  // Makes the delete return a launch error in place of an exit status, which is a different
  // failure path in the result type.
  bool deleteCannotStart = false;

  // The time limit is ignored, as nothing is started. The method is const in the interface, hence
  // the mutable log.
  LocalSnapshotCommandResult run(const std::string& executablePath, const std::vector<std::string>& arguments,
                                 std::chrono::milliseconds) const override {
    // Joins path and arguments with single spaces, giving lines such as "/fake/tmutil status" that
    // tests compare as a whole.
    std::string line = executablePath;
    for (const std::string& argument : arguments) {
      line += " " + argument;
    }
    {
      // The run is logged before the reply is chosen, so a delete that can't start still shows up
      // in the log. The lock ends with this block.
      std::lock_guard lock(mutex_);
      log_.push_back(line);
    }
    // Needs at least one argument. Whatever does not begin with "status" is answered as the
    // delete.
    if (arguments.front() == "status") {
      return BoundedProcessOutput{0, statusOutput};
    }
    if (deleteCannotStart) {
      return std::unexpected(ProcessLaunchError{ENOENT, executablePath});
    }
    return BoundedProcessOutput{deleteStatus, ""};
  }

  // Returns a copy made under the lock, so the caller can walk through it without holding the
  // lock.
  std::vector<std::string> log() const {
    std::lock_guard lock(mutex_);
    return log_;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::vector<std::string> log_;
};

class LocalSnapshotPurgeServiceTest : public ::testing::Test {
 protected:
  // The inventories the reader gives, one per read; the last one again once they run out.
  LocalSnapshotPurgeService service(std::deque<LocalSnapshotInventory> reads) {
    // Replaces what an earlier call left over, so each service starts its own script. The
    // callbacks below capture the fixture, which must therefore outlive the service.
    reads_ = std::move(reads);
    return LocalSnapshotPurgeService(
        runner_,
        {.inventoryReader =
             [this](const std::string& rootPath) {
               // Each read must be for the folder the test passed in, not for the mount point of
               // its volume.
               EXPECT_EQ(rootPath, "/Volumes/Data/Projects");
               // Copied before the pop, which destroys the front element. The queue must hold at
               // least one inventory, since front() on an empty deque is undefined.
               LocalSnapshotInventory next = reads_.front();
               // The last inventory stays in the queue, so a test need not know how many reads the
               // service makes.
               if (reads_.size() > 1) {
                 reads_.pop_front();
               }
               return next;
             },
         .readOnlyMode = [this] { return readOnlyAnswers_.empty() ? false : nextReadOnlyAnswer(); },
         .purgeCapabilityAvailable = [] { return true; },
         .operatingSystemTested = [] { return true; }},
        LocalSnapshotToolPaths{"/fake/diskutil", "/fake/tmutil"});
  }

  // Called only when answers were scripted. As with the inventories, the last answer repeats:
  // {false, true} gives off once and on from then on.
  bool nextReadOnlyAnswer() {
    const bool answer = readOnlyAnswers_.front();
    if (readOnlyAnswers_.size() > 1) {
      readOnlyAnswers_.pop_front();
    }
    return answer;
  }

  // Searches for the subcommand, so it finds a purge of a whole volume as well as the delete of a
  // single date stamp.
  bool deleteRan() const {
    for (const std::string& line : runner_->log()) {
      if (line.find("deletelocalsnapshots") != std::string::npos) {
        return true;
      }
    }
    return false;
  }

  const std::string root_ = "/Volumes/Data/Projects";
  // Shared with the service made by service(). A test that wants a fresh log must replace the
  // runner before that call, or the service keeps writing to the old one.
  std::shared_ptr<ScriptedSnapshotRunner> runner_ = std::make_shared<ScriptedSnapshotRunner>();
  std::deque<LocalSnapshotInventory> reads_;
  // Left empty, Read-Only Mode is off for the whole test.
  std::deque<bool> readOnlyAnswers_;
};

// The count is the number of restore points gone: two before, none after. The other snapshot is in
// both inventories and does not enter into it.
TEST_F(LocalSnapshotPurgeServiceTest, PurgesAVerifiedVolumeAndConfirmsItAfterwards) {
  const auto confirmed = inventoryOf({restorePoint(1), otherSnapshot(), restorePoint(2)});
  // The first inventory answers the check before the delete, the second the check after it.
  const auto result = service({confirmed, inventoryOf({otherSnapshot()})}).purgeAll(root_, confirmed);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->removedCount, 2);
  // Compares the whole log, so it also fixes the order: the backup status is asked twice before
  // the one delete. The delete names the mount point, not the folder given as root.
  EXPECT_EQ(runner_->log(), (std::vector<std::string>{"/fake/tmutil status", "/fake/tmutil status",
                                                      "/fake/tmutil deletelocalsnapshots /Volumes/Data"}));
}

// A single restore point is addressed by the date inside its name:
// com.apple.TimeMachine.2024-03-02-100000.local becomes 2024-03-02-100000. Passing the mount point
// here would purge the whole volume.
TEST_F(LocalSnapshotPurgeServiceTest, DeletesOneRestorePointByItsDateStamp) {
  const auto confirmed = inventoryOf({restorePoint(1), restorePoint(2)});
  const auto result =
      service({confirmed, inventoryOf({restorePoint(1)})}).deleteSnapshot(purgeTestUuid(2), root_, confirmed);
  ASSERT_TRUE(result.has_value()) << result.error().message();
  EXPECT_EQ(result->removedCount, 1);
  EXPECT_EQ(runner_->log().back(), "/fake/tmutil deletelocalsnapshots 2024-03-02-100000");
}

// Compares the inventory the user confirmed with a fresh one. Any difference in the restore
// points, a problem in the fresh read, or a backup that isn't known to be idle must end the run
// before the delete.
TEST_F(LocalSnapshotPurgeServiceTest, RefusesBeforeTheDeleteWhenAnythingChangedOrIsUnsure) {
  const auto confirmed = inventoryOf({restorePoint(1), restorePoint(2)});
  auto renamed = restorePoint(2);
  renamed.xid = 77;  // not part of the fingerprint: still the same restore point
  // Availability accepts an absent flag, but here it differs from the confirmed true, and that
  // difference alone is enough to refuse.
  auto unpurgeable = restorePoint(2);
  unpurgeable.purgeable = std::nullopt;
  struct Case {
    const char* name;
    std::string status;
    LocalSnapshotInventory fresh;
    // Without a value, the case must get as far as the delete.
    std::optional<PurgeCode> expected;
  };
  // A problem in the fresh read has its own code even though its records match the confirmed ones.
  // The last row swaps the order and alters an xid, and neither counts as a change.
  const Case cases[] = {
      {"a restore point appeared", "Running = 0;", inventoryOf({restorePoint(1), restorePoint(2), restorePoint(3)}),
       PurgeCode::inventoryChanged},
      {"a field changed", "Running = 0;", inventoryOf({restorePoint(1), unpurgeable}), PurgeCode::inventoryChanged},
      {"moved volume", "Running = 0;",
       inventoryOf({restorePoint(1, "/Volumes/Other", kOtherVolume), restorePoint(2, "/Volumes/Other", kOtherVolume)}),
       PurgeCode::inventoryChanged},
      {"fresh read has a problem", "Running = 0;",
       inventoryOf({restorePoint(1), restorePoint(2)}, "Local snapshot verification failed."),
       PurgeCode::invalidVerifiedInventory},
      {"backup running", "Running = 1;", confirmed, PurgeCode::backupInProgress},
      {"backup status unreadable", "Running = yes;", confirmed, PurgeCode::backupStatusUnavailable},
      {"nothing changed but order and xid", "Running = 0;", inventoryOf({renamed, restorePoint(1)}), std::nullopt},
  };
  for (const Case& refusal : cases) {
    // A new runner for each case gives an empty log; otherwise the delete of one case would be
    // found by deleteRan() in another.
    runner_ = std::make_shared<ScriptedSnapshotRunner>();
    runner_->statusOutput = refusal.status;
    runner_->deleteStatus = 1;  // a delete that runs fails, so the cases without refusal are told apart
    // The one inventory serves all reads of this case.
    const auto result = service({refusal.fresh}).purgeAll(root_, confirmed);
    ASSERT_FALSE(result.has_value()) << refusal.name;
    if (refusal.expected) {
      EXPECT_EQ(result.error().code, *refusal.expected) << refusal.name;
      EXPECT_FALSE(deleteRan()) << refusal.name;
    } else {
      // This code comes from the failing delete itself, so it proves that the checks before it let
      // the run through.
      EXPECT_EQ(result.error().code, PurgeCode::commandFailed) << refusal.name;
    }
  }
}

TEST_F(LocalSnapshotPurgeServiceTest, ReadOnlyModeTurnedOnAfterConfirmationStopsTheDelete) {
  const auto confirmed = inventoryOf({restorePoint(1)});
  // Off at the first question and on at all later ones, so a single check at the start would let
  // the delete run.
  readOnlyAnswers_ = {false, true};
  const auto result = service({confirmed}).purgeAll(root_, confirmed);
  ASSERT_FALSE(result.has_value());
  EXPECT_EQ(result.error(), LocalSnapshotPurgeError::unavailable(Availability::readOnlyMode));
  EXPECT_FALSE(deleteRan());
}

// Here the delete runs or is tried, and the error must tell what the second read shows: points
// that remain, others that vanished too, or no usable answer.
TEST_F(LocalSnapshotPurgeServiceTest, ReportsWhatTheDeleteDidNotDoOrDidBeyondItsTarget) {
  const auto two = inventoryOf({restorePoint(1), restorePoint(2)});
  // The same two points before and after: the command reported success, yet both remain, so the
  // count is 2.
  const auto afterPurge = service({two, two}).purgeAll(root_, two);
  EXPECT_EQ(afterPurge.error(), LocalSnapshotPurgeError::counted(PurgeCode::verificationFailed, 2));

  // The second read lists no records but carries a problem. An unreadable list is no proof of
  // removal, so the count stays at 2 instead of falling to 0.
  const auto unreadableAfter =
      service({two, inventoryOf({}, "Local restore points are unavailable.")}).purgeAll(root_, two);
  EXPECT_EQ(unreadableAfter.error(), LocalSnapshotPurgeError::counted(PurgeCode::verificationFailed, 2));

  const auto five = inventoryOf({restorePoint(1), restorePoint(2), restorePoint(3), restorePoint(4), restorePoint(5)});
  // Point 3 was asked for and is gone, but of the other four only 1, 2 and 4 are left. Point 5
  // went with it, which makes the count 1.
  const auto collateral = service({five, inventoryOf({restorePoint(1), restorePoint(2), restorePoint(4)})})
                              .deleteSnapshot(purgeTestUuid(3), root_, five);
  EXPECT_EQ(collateral.error(), LocalSnapshotPurgeError::counted(PurgeCode::collateralRemoval, 1));

  // The count covers all restore points that remain, here 5, not just the one that should have
  // gone.
  const auto stillThere = service({five, five}).deleteSnapshot(purgeTestUuid(3), root_, five);
  EXPECT_EQ(stillThere.error(), LocalSnapshotPurgeError::counted(PurgeCode::verificationFailed, 5));

  runner_->deleteStatus = 1;
  EXPECT_EQ(service({two}).purgeAll(root_, two).error().code, PurgeCode::commandFailed);
  // Reset so that the next failure can come only from the launch.
  runner_->deleteStatus = 0;
  runner_->deleteCannotStart = true;
  EXPECT_EQ(service({two}).purgeAll(root_, two).error().code, PurgeCode::commandFailed);
}

// Three ids that must be refused: 2 is a restore point whose eligibility forbids it, 9 is the
// other snapshot, and 42 is not in the inventory.
TEST_F(LocalSnapshotPurgeServiceTest, DeletesOnlyAnEligibleRestorePointOfTheConfirmedInventory) {
  auto readOnlyPoint = restorePoint(2);
  readOnlyPoint.deletionEligibility = SnapshotDeletionEligibility::readOnlyMode;
  const auto confirmed = inventoryOf({restorePoint(1), readOnlyPoint, otherSnapshot()});
  for (const std::uint8_t id : {2, 9, 42}) {
    EXPECT_EQ(service({confirmed}).deleteSnapshot(purgeTestUuid(id), root_, confirmed).error().code,
              PurgeCode::snapshotNotEligible)
        << int(id);
  }
  // Not even the backup status was asked, so the refusal comes before any command.
  EXPECT_TRUE(runner_->log().empty());
}

// The wording must follow the count in both noun and verb: "2 points remain" but "1 point
// remains".
TEST(LocalSnapshotPurgeMessages, CountTheirRestorePoints) {
  EXPECT_EQ(LocalSnapshotPurgeError::counted(PurgeCode::verificationFailed, 2).message(),
            "The system reported completion, but 2 local restore points remain. Review the refreshed inventory.");
  EXPECT_EQ(LocalSnapshotPurgeError::counted(PurgeCode::verificationFailed, 1).message(),
            "The system reported completion, but 1 local restore point remains. Review the refreshed inventory.");
  EXPECT_EQ(LocalSnapshotPurgeError::counted(PurgeCode::collateralRemoval, 1).message(),
            "The requested restore point was deleted, but 1 other local restore point disappeared with it. Review "
            "the refreshed inventory.");
  EXPECT_EQ(LocalSnapshotPurgeError::unavailable(Availability::readOnlyMode).message(),
            "Turn off Read-Only Mode in Settings > Safety before purging local restore points.");
  EXPECT_EQ(
      LocalSnapshotPurgeReceipt{1}.message(),
      "Purged 1 local restore point. Storage accounting is refreshing; released capacity may take time to settle.");
  // The first 33 characters run to the "St" of the second sentence, enough to show that 0 takes
  // the plural like 3.
  EXPECT_EQ(LocalSnapshotPurgeReceipt{0}.message().substr(0, 33), "Purged 0 local restore points. St");
  EXPECT_EQ(LocalSnapshotPurgeReceipt{3}.message().substr(0, 33), "Purged 3 local restore points. St");
}

TEST(LocalSnapshotPurgeService, TheAppsServiceFindsNoToolsHere) {
  const auto confirmed = inventoryOf({restorePoint(1)});
  // The product reads Read-Only Mode and the tested-system list itself; here neither tool exists,
  // so whatever those say, nothing is deleted.
  const auto result = LocalSnapshotPurgeService::standard(true).purgeAll("/", confirmed);
  ASSERT_FALSE(result.has_value());
  // In the tests above this code comes from a delete that failed or could not start, so any other
  // code means the run ended before that step.
  EXPECT_NE(result.error().code, PurgeCode::commandFailed);
}

}  // namespace
}  // namespace quorrel
