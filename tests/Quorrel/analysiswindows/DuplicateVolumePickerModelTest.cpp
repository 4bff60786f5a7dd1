/*
 * Checks the rules behind the volume picker: which roots count as available, which readiness a
 * root gets, and which volumes can still be added. The two helpers build a volume or a scan status
 * with just the fields these rules are tested on. The tests pass plain values and compare what
 * comes back, so they share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "Quorrel/analysiswindows/DuplicateVolumePickerModel.h"

namespace quorrel::testing {
namespace {

using Picker = DuplicateVolumePickerModel;
using Readiness = Picker::Readiness;

VolumeInfo pickerVolume(std::string root, std::string name = "Disk") {
  VolumeInfo volume;
  volume.rootURL = std::move(root);
  volume.name = std::move(name);
  return volume;
}

// Without a third argument the status carries no running activity, which matters because an
// activity alone can make a root count as scanning.
VolumeActorScanStatus pickerStatus(std::string scanState, std::string initialScanState,
                                   std::optional<std::string> activity = std::nullopt) {
  VolumeActorScanStatus status;
  status.scanState = std::move(scanState);
  status.initialScanState = std::move(initialScanState);
  status.scanActivity = std::move(activity);
  return status;
}

TEST(DuplicateVolumePickerModelTest, ARootIsAvailableOnOrInsideAListedVolume) {
  const std::vector<VolumeInfo> mounted{pickerVolume("/media/usb/"), pickerVolume("/srv")};
  EXPECT_TRUE(Picker::isAvailable("/media/usb", mounted));
  EXPECT_TRUE(Picker::isAvailable("/media/usb/photos//", mounted));
  // "/media/usb2" begins with the text of "/media/usb" but is a different folder, so the match has
  // to stop at a path separator.
  EXPECT_FALSE(Picker::isAvailable("/media/usb2", mounted));
  EXPECT_FALSE(Picker::isAvailable("/home", mounted));
  EXPECT_FALSE(Picker::isAvailable("/srv", {}));
  // A volume mounted at "/" contains each absolute path, which a rule that simply appends a slash
  // to the root would miss.
  EXPECT_TRUE(Picker::isAvailable("/home/u", {pickerVolume("/")}));
  EXPECT_TRUE(Picker::isAvailable("/", {pickerVolume("/")}));
}

TEST(DuplicateVolumePickerModelTest, ReadinessFirstRuleWins) {
  struct Case {
    bool available, needsAuthorization;
    std::optional<VolumeActorScanStatus> status;
    Readiness readiness;
  };
  // Each row also satisfies or tempts a later rule. An unavailable root that needs authorization
  // is reported as unavailable; an idle state with a "full_recovery" activity still counts as
  // scanning; an aborted rescan stays ready because the initial scan was complete.
  const Case cases[] = {
      {false, true, pickerStatus("complete", "complete"), Readiness::unavailable},
      {true, true, pickerStatus("complete", "complete"), Readiness::needsAuthorization},
      {true, false, std::nullopt, Readiness::needsScan},
      {true, false, pickerStatus("idle", "complete", "full_recovery"), Readiness::scanning},
      {true, false, pickerStatus("scanning", "complete"), Readiness::scanning},
      {true, false, pickerStatus("aborted", "complete"), Readiness::ready},
      {true, false, pickerStatus("idle", "aborted"), Readiness::needsScan},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Picker::readiness(c.available, c.needsAuthorization, c.status), c.readiness);
  }
  EXPECT_EQ(Picker::label(Readiness::scanning), "Scanning\u2026");
  EXPECT_EQ(Picker::label(Readiness::unavailable), "Volume not available");
  EXPECT_EQ(Picker::startHelp(Readiness::scanning), "Wait for scanning to finish");
}

TEST(DuplicateVolumePickerModelTest, AddableVolumesLeaveOutTheSelectedRoots) {
  // "/media/usb" stays addable although it lies beneath the selected "/": a volume is left out for
  // being selected itself, not for sitting inside a selected one.
  const auto addable = Picker::addableVolumes({pickerVolume("/", "System"), pickerVolume("/media/usb", "USB")}, {"/"});
  ASSERT_EQ(addable.size(), 1U);
  EXPECT_EQ(addable.front().name, "USB");
  EXPECT_TRUE(Picker::addableVolumes({pickerVolume("/")}, {"/"}).empty());
}

}  // namespace
}  // namespace quorrel::testing
