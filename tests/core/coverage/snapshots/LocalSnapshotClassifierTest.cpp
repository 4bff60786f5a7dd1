/*
 * Tests who is taken to own a snapshot and whether it may be deleted. Each case starts from a
 * setting in which nothing stands in the way, changes what matters and runs it through the
 * classifier, so a different outcome comes from that change. Ownership comes first, from the name,
 * the volume's role, its verification and Time Machine's own list; just for local Time Machine
 * snapshots do the policy and the purgeable flag then decide. The last test feeds classified
 * records to the function that picks out the local Time Machine ones.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/coverage/snapshots/LocalSnapshotClassifier.h"
#include "core/coverage/snapshots/LocalSnapshotInventory.h"
#include "platform/format/DateText.h"

namespace quorrel {
namespace {

using Class = SnapshotClassification;
using Eligibility = SnapshotDeletionEligibility;
using ClassifiedRole = SnapshotVolumeRole;

// The digits are a date and time read as UTC: 2024-03-05-100000 becomes 2024-03-05T10:00:00Z in
// the record.
constexpr const char* kTimeMachineName = "com.apple.TimeMachine.2024-03-05-100000.local";
const Uuid kVolume = *Uuid::fromText("1B2C3D4E-5F60-4172-93A4-B5C6D7E8F90A");

// No flag here blocks deletion. Tests copy it and turn single flags, so a new policy flag needs
// its harmless value here.
SnapshotDiscoveryPolicy favourable() {
  return {.readOnlyMode = false,
          .backupInProgress = false,
          .appStoreEdition = false,
          .testedOperatingSystem = true,
          .mutationAvailable = true};
}

// UUID and transaction ID are the same for each call, so records made from different names share
// one id.
APFSSnapshotListingRecord listed(const std::string& name, std::optional<bool> purgeable = std::nullopt) {
  return {*Uuid::fromText("A1B2C3D4-E5F6-4718-9A0B-1C2D3E4F5A6B"), 7, name, purgeable};
}

// The defaults describe a snapshot that is eligible for deletion. `purgeable` starts out absent,
// which does not stand in the way; just an explicit false does.
struct Setting {
  std::string name = kTimeMachineName;
  ClassifiedRole role = ClassifiedRole::data;
  std::optional<Uuid> volume = kVolume;
  bool verified = true;
  bool listedByTimeMachine = true;
  std::optional<bool> purgeable;
  SnapshotDiscoveryPolicy policy = favourable();
};

// The favourable setting changed by `adjust`.
Setting with(const std::function<void(Setting&)>& adjust) {
  Setting setting;
  // Runs before the function returns, so the lambdas below may capture local policies by
  // reference.
  adjust(setting);
  return setting;
}

LocalSnapshotRecord classify(const Setting& setting) {
  // Time Machine's list holds either exactly this snapshot's name or nothing.
  const std::set<std::string> names =
      setting.listedByTimeMachine ? std::set<std::string>{setting.name} : std::set<std::string>{};
  return LocalSnapshotClassifier::records(listed(setting.name, setting.purgeable), setting.volume, "/", setting.role,
                                          setting.verified, names, setting.policy);
}

TEST(LocalSnapshotClassifier, OwnerAndEligibility) {
  struct Case {
    const char* name;
    Setting setting;
    Class classification;
    Eligibility eligibility;
  };
  SnapshotDiscoveryPolicy appStoreReadOnly = SnapshotDiscoveryPolicy::readOnly();
  appStoreReadOnly.appStoreEdition = true;
  // Three blocking flags at once, and the case that uses it also sets purgeable to false. The
  // expected unsupportedOS shows that the system check comes before all of these.
  SnapshotDiscoveryPolicy untested = favourable();
  untested.testedOperatingSystem = false;
  untested.appStoreEdition = true;
  untested.readOnlyMode = true;
  SnapshotDiscoveryPolicy backingUp = favourable();
  backingUp.backupInProgress = true;
  SnapshotDiscoveryPolicy unprivileged = favourable();
  unprivileged.mutationAvailable = false;
  // An update snapshot's name outweighs both the data role and Time Machine's list. To count as a
  // local Time Machine snapshot, the name must be listed and carry a real date, and the volume
  // must be verified, have a UUID and have a fitting role; 30 February fails although it is
  // listed. Where several reasons apply, their order shows: the app-store edition is named before
  // read-only mode, and lacking privileges before a snapshot that is not purgeable.
  const Case cases[] = {
      {"update snapshot on a data volume, even when listed",
       with([](Setting& s) { s.name = "com.apple.os.update-8F1D0C2E7B3A"; }), Class::macOSSystemOrUpdate,
       Eligibility::systemManaged},
      {"system volume", with([](Setting& s) { s.role = ClassifiedRole::system; }), Class::macOSSystemOrUpdate,
       Eligibility::systemManaged},
      {"update volume", with([](Setting& s) { s.role = ClassifiedRole::update; }), Class::macOSSystemOrUpdate,
       Eligibility::systemManaged},
      {"backup volume", with([](Setting& s) { s.role = ClassifiedRole::backup; }), Class::timeMachineDestinationBackup,
       Eligibility::destinationBackup},
      {"not in Time Machine's list", with([](Setting& s) { s.listedByTimeMachine = false; }),
       Class::thirdPartyOrUnknown, Eligibility::unknownOwner},
      {"unverified volume", with([](Setting& s) { s.verified = false; }), Class::thirdPartyOrUnknown,
       Eligibility::unknownOwner},
      {"no volume UUID", with([](Setting& s) { s.volume = std::nullopt; }), Class::thirdPartyOrUnknown,
       Eligibility::unknownOwner},
      {"preboot volume", with([](Setting& s) { s.role = ClassifiedRole::preboot; }), Class::thirdPartyOrUnknown,
       Eligibility::unknownOwner},
      {"listed but impossible date",
       with([](Setting& s) { s.name = "com.apple.TimeMachine.2024-02-30-101010.local"; }),
       Class::thirdPartyOrUnknown, Eligibility::unknownOwner},
      {"eligible on a data volume", Setting{}, Class::timeMachineLocal, Eligibility::eligible},
      {"eligible on a role-less volume",
       with([](Setting& s) {
         // A volume without a role is treated like a data volume, and an explicit purgeable flag
         // gives the same result as an absent one.
         s.role = ClassifiedRole::source;
         s.purgeable = true;
       }),
       Class::timeMachineLocal, Eligibility::eligible},
      {"not purgeable", with([](Setting& s) { s.purgeable = false; }), Class::timeMachineLocal,
       Eligibility::systemManaged},
      {"read-only policy", with([](Setting& s) { s.policy = SnapshotDiscoveryPolicy::readOnly(); }),
       Class::timeMachineLocal, Eligibility::readOnlyMode},
      {"app-store edition before read-only", with([&](Setting& s) { s.policy = appStoreReadOnly; }),
       Class::timeMachineLocal, Eligibility::appStoreEdition},
      {"untested system before everything",
       with([&](Setting& s) {
         s.purgeable = false;
         s.policy = untested;
       }),
       Class::timeMachineLocal, Eligibility::unsupportedOS},
      {"backup running", with([&](Setting& s) { s.policy = backingUp; }), Class::timeMachineLocal,
       Eligibility::backupInProgress},
      {"cannot delete",
       with([&](Setting& s) {
         // Both reasons hold here. If the purgeable flag were checked first, the result would be
         // systemManaged.
         s.purgeable = false;
         s.policy = unprivileged;
       }),
       Class::timeMachineLocal, Eligibility::insufficientPrivileges},
  };

  for (const Case& c : cases) {
    const LocalSnapshotRecord record = classify(c.setting);
    EXPECT_EQ(record.classification, c.classification) << c.name;
    EXPECT_EQ(record.deletionEligibility, c.eligibility) << c.name;
    // The date is filled in for local Time Machine snapshots alone. The unlisted case has a name
    // with a perfectly readable date and must still leave createdAt empty, so callers cannot take
    // a date as given.
    EXPECT_EQ(record.createdAt.has_value(), c.classification == Class::timeMachineLocal) << c.name;
  }
}

TEST(LocalSnapshotClassifier, RecordCarriesTheListingAndTheVolume) {
  const LocalSnapshotRecord record = LocalSnapshotClassifier::records(
      listed(kTimeMachineName, true), kVolume, "/Volumes/Data", ClassifiedRole::data, true, {kTimeMachineName}, favourable());
  // Compares the whole record, so a field that is swapped or dropped on the way shows up. The
  // reclaimable size is left absent: the classifier is given no size and must not put 0 there.
  EXPECT_EQ(record, (LocalSnapshotRecord{.id = listed("").id,
                                         .xid = 7,
                                         .name = kTimeMachineName,
                                         .createdAt = parseDate("2024-03-05T10:00:00Z"),
                                         .volumeID = kVolume,
                                         .volumeMountPoint = "/Volumes/Data",
                                         .volumeRole = ClassifiedRole::data,
                                         .purgeable = true,
                                         .classification = Class::timeMachineLocal,
                                         .deletionEligibility = Eligibility::eligible,
                                         .estimatedReclaimableBytes = std::nullopt}));
}

TEST(LocalSnapshotClassifier, PicksTimeMachineSnapshotsInOrder) {
  EXPECT_TRUE(timeMachineLocalSnapshots({}).empty());
  // Read-only, so not eligible for deletion. It must be picked all the same, because the choice
  // goes by classification and not by eligibility.
  const LocalSnapshotRecord first = classify(with([](Setting& s) { s.policy = SnapshotDiscoveryPolicy::readOnly(); }));
  const LocalSnapshotRecord update = classify(with([](Setting& s) { s.name = "com.apple.os.update-1"; }));
  Setting laterSetting;
  laterSetting.name = "com.apple.TimeMachine.2024-03-06-113015.local";
  const LocalSnapshotRecord later = classify(laterSetting);
  const LocalSnapshotInventory inventory{{first, update, later}, "The volume could not be verified."};
  // The update snapshot in the middle is dropped and the other two keep their order. They have the
  // same id, so the function must not drop records as duplicates by id.
  EXPECT_EQ(timeMachineLocalSnapshots(inventory.records), (std::vector<LocalSnapshotRecord>{first, later}));
}

}  // namespace
}  // namespace quorrel
