/*
 * Runs the inventory reader against scripted disk and backup tools and checks the records and the
 * problem it reports. The tools first get a full set of working answers, and a failure case then
 * spoils one of them, so the outcome can be put down to that answer. Real processes are started,
 * which lets the tests cover exit statuses, mixed output streams and a tool that hangs. The log of
 * arguments shows which commands ran and in what order.
 */
#include "Quorrel/storage/LocalSnapshotInventoryReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "core/coverage/snapshots/LocalSnapshotClassifier.h"
#include "core/coverage/snapshots/SnapshotTestSupport.h"
#include "tests/Quorrel/storage/FakeSnapshotTools.h"

namespace quorrel {
namespace {

using testing::snapshotFixture;
using testing::xmlKey;
using testing::xmlPropertyList;
using testing::xmlText;

const std::string kDataVolumeUUID = "1B2C3D4E-5F60-4172-93A4-B5C6D7E8F90A";  // role "Data" in the container fixture

// Ignores its argument, so any path read resolves to this mount point. The role given here is
// source, unlike the one in the container listing, which lets a test tell where the role of a
// record came from.
LocalSnapshotTarget dataVolumeTarget(const std::string&) {
  return LocalSnapshotTarget{"/Volumes/Data", Uuid::fromText(kDataVolumeUUID), SnapshotVolumeRole::source, true};
}

// Tools that describe a healthy volume: its container, three snapshots, two of them Time Machine's.
void answerAsAHealthyVolume(testing::FakeSnapshotTools& tools) {
  // Answers are filed under the tool's first argument, or under "apfs-" and the second argument
  // for apfs commands. The disk3 named here is what the reader passes on when it lists the
  // container.
  tools.respond("info", xmlPropertyList("<dict>" + xmlKey("APFSContainerReference", xmlText("disk3")) + "</dict>"));
  tools.respond("apfs-list", snapshotFixture("container-inventory.xml"));
  tools.respond("listlocalsnapshots", snapshotFixture("local-snapshot-list.txt"));
  tools.respond("apfs-listSnapshots", snapshotFixture("snapshot-listing.xml"));
}

// Reads a folder below the mount point under the read-only policy, through the runner that starts
// real processes. Both the commands and the records are expected to name the mount point instead
// of the folder.
LocalSnapshotInventory readWith(const testing::FakeSnapshotTools& tools) {
  const LocalSnapshotInventoryReader reader(std::make_shared<ProcessLocalSnapshotCommandRunner>(), tools.paths(),
                                            dataVolumeTarget);
  return reader.read("/Volumes/Data/Projects", SnapshotDiscoveryPolicy::readOnly());
}

TEST(LocalSnapshotInventoryReader, ReadsAHealthyVolumeWithFourCommandsOnItsMountPoint) {
  testing::FakeSnapshotTools tools;
  answerAsAHealthyVolume(tools);
  const LocalSnapshotInventory inventory = readWith(tools);

  EXPECT_EQ(inventory.problem, std::nullopt);
  ASSERT_EQ(inventory.records.size(), 3u);
  EXPECT_EQ(timeMachineLocalSnapshots(inventory.records).size(), 1u);
  const LocalSnapshotRecord& restorePoint = inventory.records.front();
  EXPECT_EQ(restorePoint.classification, SnapshotClassification::timeMachineLocal);
  EXPECT_EQ(restorePoint.volumeRole, SnapshotVolumeRole::data);  // from the container, not the path
  EXPECT_EQ(restorePoint.volumeMountPoint, "/Volumes/Data");
  // Follows from the read-only policy passed in readWith, even for a snapshot recognised as a
  // restore point.
  EXPECT_EQ(restorePoint.deletionEligibility, SnapshotDeletionEligibility::readOnlyMode);
  // Comparing the whole log catches an extra, missing or reordered command. The container listing
  // has to come second, because its disk3 is taken from the first answer.
  EXPECT_EQ(tools.argvLog(),
            "diskutil info -plist /Volumes/Data\n"
            "diskutil apfs list -plist disk3\n"
            "tmutil listlocalsnapshots /Volumes/Data\n"
            "diskutil apfs listSnapshots /Volumes/Data -plist\n");
}

// One way to spoil the tools and what must come of it. The name becomes part of the test's name,
// so it has to be unique and made of letters, digits or underscores. breakTools is a plain
// function pointer, which a lambda converts to only if it captures nothing.
struct ReaderCase {
  const char* name;
  void (*breakTools)(testing::FakeSnapshotTools&);
  std::optional<std::string_view> problem;
  std::size_t records = 0;
  std::size_t timeMachineRecords = 0;
};

class LocalSnapshotInventoryReaderCases : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(LocalSnapshotInventoryReaderCases, TurnsEveryFailureIntoItsProblem) {
  testing::FakeSnapshotTools tools;
  answerAsAHealthyVolume(tools);
  // Has to follow the healthy answers, since it overwrites one of them or adds a script that takes
  // precedence over it. Scripts also read the healthy output that is still on disk.
  GetParam().breakTools(tools);
  const LocalSnapshotInventory inventory = readWith(tools);
  EXPECT_EQ(inventory.problem, GetParam().problem);
  EXPECT_EQ(inventory.records.size(), GetParam().records);
  EXPECT_EQ(timeMachineLocalSnapshots(inventory.records).size(), GetParam().timeMachineRecords);
  // If the container could not confirm the volume, no record may claim a role. all_of also holds
  // for an empty list, so the record count above is what shows that there was something to look
  // at.
  if (GetParam().problem == LocalSnapshotInventoryReader::volumeVerificationFailedProblem) {
    EXPECT_TRUE(std::ranges::all_of(inventory.records, [](const LocalSnapshotRecord& record) {
      return record.volumeRole == SnapshotVolumeRole::unknown;
    }));
  }
}

using Reader = LocalSnapshotInventoryReader;

// Failed verification of the volume or of the Time Machine listing keeps the 3 records but counts
// none as a restore point; a failed or unreadable snapshot listing leaves no records. In the
// SystemVolume case the order of the sed commands matters: the data volume's identifier is moved
// out of the way before another volume receives it. The other way round, the first command's
// result would at once be rewritten by the second.
INSTANTIATE_TEST_SUITE_P(
    BrokenTools, LocalSnapshotInventoryReaderCases,
    ::testing::Values(
        ReaderCase{"NoContainerReference",
                   [](testing::FakeSnapshotTools& tools) { tools.respond("info", xmlPropertyList("<dict></dict>")); },
                   Reader::volumeVerificationFailedProblem, 3, 0},
        ReaderCase{"MalformedVolumeInformation",
                   [](testing::FakeSnapshotTools& tools) { tools.respond("info", "<plist><dict>"); },
                   Reader::volumeVerificationFailedProblem, 3, 0},
        ReaderCase{"ContainerListingFails",
                   [](testing::FakeSnapshotTools& tools) { tools.respond("apfs-list", "", 1); },
                   Reader::volumeVerificationFailedProblem, 3, 0},
        ReaderCase{"SystemVolume",
                   [](testing::FakeSnapshotTools& tools) {
                     // The fixture's system volume, in place of its data volume: no restore points.
                     tools.run("apfs-list",
                               "sed 's/1B2C3D4E-5F60-4172-93A4-B5C6D7E8F90A/FFFFFFFF-5F60-4172-93A4-B5C6D7E8F90A/; "
                               "s/0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9/1B2C3D4E-5F60-4172-93A4-B5C6D7E8F90A/' "
                               "\"$(dirname \"$0\")/apfs-list.out\"");
                   },
                   Reader::notVerifiedSourceProblem, 3, 0},
        ReaderCase{"SnapshotListingExitsOne",
                   [](testing::FakeSnapshotTools& tools) { tools.respond("apfs-listSnapshots", "", 1); },
                   Reader::enumerationFailedProblem, 0, 0},
        ReaderCase{"MalformedSnapshotListing",
                   [](testing::FakeSnapshotTools& tools) { tools.respond("apfs-listSnapshots", "<plist><array>"); },
                   Reader::unavailableProblem, 0, 0},
        // Both streams arrive as one: a warning before the property list spoils it.
        ReaderCase{"WarningBeforeSnapshotListing",
                   [](testing::FakeSnapshotTools& tools) {
                     // The script ends with the status of cat, which is 0, so the reader fails on
                     // parsing the text. That is why the problem is the unavailable one and not
                     // the enumeration failure that a status of 1 gives.
                     tools.run("apfs-listSnapshots",
                               "echo 'warning: slow disk' >&2; cat \"$(dirname \"$0\")/apfs-listSnapshots.out\"");
                   },
                   Reader::unavailableProblem, 0, 0},
        ReaderCase{"TimeMachineListingExitsNonZero",
                   [](testing::FakeSnapshotTools& tools) { tools.respond("listlocalsnapshots", "", 2); },
                   Reader::timeMachineVerificationFailedProblem, 3, 0},
        ReaderCase{"WarningInTimeMachineListing",
                   [](testing::FakeSnapshotTools& tools) {
                     // The listing is complete and the status is 0; a single line of another kind
                     // is enough to reject the whole answer.
                     tools.respond("listlocalsnapshots",
                                   snapshotFixture("local-snapshot-list.txt") + "warning: busy\n");
                   },
                   Reader::timeMachineVerificationFailedProblem, 3, 0},
        ReaderCase{"TimeMachineListingNotUTF8",
                   [](testing::FakeSnapshotTools& tools) {
                     // The byte 0xff never occurs in valid UTF-8, so the text fails to decode
                     // although the lines before it are fine.
                     tools.respond("listlocalsnapshots", snapshotFixture("local-snapshot-list.txt") + "\xff\n");
                   },
                   Reader::timeMachineVerificationFailedProblem, 3, 0},
        ReaderCase{"ImpossibleDateInTimeMachineListing",
                   [](testing::FakeSnapshotTools& tools) {
                     // The status is 0 here too, so the date in the text is what makes the check
                     // fail. The 3 records come from the other listing and remain.
                     tools.respond("listlocalsnapshots", snapshotFixture("local-snapshot-list-impossible-date.txt"));
                   },
                   Reader::timeMachineVerificationFailedProblem, 3, 0}),
    [](const ::testing::TestParamInfo<ReaderCase>& readerCase) { return std::string(readerCase.param.name); });

TEST(LocalSnapshotInventoryReader, AHangingToolMakesThemUnavailableWithinItsBound) {
  testing::FakeSnapshotTools tools;
  answerAsAHealthyVolume(tools);
  // exec puts sleep in the place of the shell, so stopping the process stops sleep itself. A child
  // left behind could hold the output pipe open for the full 30 seconds.
  tools.run("info", "exec sleep 30");
  const auto started = std::chrono::steady_clock::now();
  const LocalSnapshotInventory inventory = readWith(tools);
  const auto took = std::chrono::steady_clock::now() - started;

  EXPECT_EQ(inventory, (LocalSnapshotInventory{{}, std::string(Reader::unavailableProblem)}));
  // The lower limit shows that the tool was given its time and not dropped at once. The upper one
  // leaves 3 seconds for stopping it and is still far below the 30 it would sleep.
  EXPECT_GE(took, std::chrono::seconds(5));
  EXPECT_LE(took, std::chrono::seconds(8));
  EXPECT_EQ(tools.argvLog(), "diskutil info -plist /Volumes/Data\n");  // nothing else ran
}

TEST(LocalSnapshotInventoryReader, TheFixedToolsAreAbsentHereSoRestorePointsAreUnavailable) {
  // Without tool paths the reader uses its own, so the expectation holds on a machine where those
  // tools do not exist. A tool that cannot be started gives the same result as one that hangs: no
  // records and the unavailable problem.
  const Reader reader(std::make_shared<ProcessLocalSnapshotCommandRunner>());
  EXPECT_EQ(reader.read(::testing::TempDir(), SnapshotDiscoveryPolicy::readOnly()),
            (LocalSnapshotInventory{{}, std::string(Reader::unavailableProblem)}));
}

TEST(LocalSnapshotInventoryReader, ContainerReferenceNeedsNonEmptyTextInAPropertyList) {
  // Wraps the value in an otherwise valid property list, so the first three checks differ only in
  // the value. The last one passes bare text, which is refused even though it reads like a
  // container name.
  const auto info = [](const std::string& value) {
    return xmlPropertyList("<dict>" + xmlKey("APFSContainerReference", value) + "</dict>");
  };
  EXPECT_EQ(Reader::containerReference(info(xmlText("disk3"))), "disk3");
  EXPECT_EQ(Reader::containerReference(info(xmlText(""))), std::nullopt);
  EXPECT_EQ(Reader::containerReference(info("<integer>3</integer>")), std::nullopt);
  EXPECT_EQ(Reader::containerReference("disk3"), std::nullopt);
}

}  // namespace
}  // namespace quorrel
