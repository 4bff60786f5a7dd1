/*
 * Checks the rules behind the choice of volumes to search: whether a root lies on a listed volume,
 * what state it is in, and which volumes can still be added. The rules are called as static
 * functions on plain values, so neither a window nor a mounted disk is needed.
 */
#include <gtest/gtest.h>

#include "Quorrel/duplicates/DuplicateVolumePickerModel.h"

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

// Keeps the current scan state and the initial one as separate arguments, because readiness
// depends on both.
VolumeActorScanStatus pickerStatus(VolumeScanState scanState, VolumeScanState initialScanState,
                                   std::optional<VolumeScanActivity> activity = std::nullopt) {
  VolumeActorScanStatus status;
  status.scanState = scanState;
  status.initialScanState = initialScanState;
  status.scanActivity = activity;
  return status;
}

TEST(DuplicateVolumePickerModelTest, ARootIsAvailableOnOrInsideAListedVolume) {
  // The first root ends in a slash and still matches a path without one. A shared prefix is not
  // enough: /media/usb2 begins with /media/usb but lies beside it.
  const std::vector<VolumeInfo> mounted{pickerVolume("/media/usb/"), pickerVolume("/srv")};
  EXPECT_TRUE(Picker::isAvailable("/media/usb", mounted));
  EXPECT_TRUE(Picker::isAvailable("/media/usb/photos//", mounted));
  EXPECT_FALSE(Picker::isAvailable("/media/usb2", mounted));
  EXPECT_FALSE(Picker::isAvailable("/home", mounted));
  EXPECT_FALSE(Picker::isAvailable("/srv", {}));
  EXPECT_TRUE(Picker::isAvailable("/home/u", {pickerVolume("/")}));
  EXPECT_TRUE(Picker::isAvailable("/", {pickerVolume("/")}));
}

TEST(DuplicateVolumePickerModelTest, ReadinessFirstRuleWins) {
  struct Case {
    bool available, needsAuthorization;
    std::optional<VolumeActorScanStatus> status;
    Readiness readiness;
  };
  // Each of the first two rows also meets a later rule, so they fix the precedence: unavailable
  // beats a missing authorization, which beats a complete scan. An aborted scan after a complete
  // initial one is still ready, whereas an aborted initial scan needs a new scan. A running
  // recovery counts as scanning even when the state is idle.
  const Case cases[] = {
      {false, true, pickerStatus(VolumeScanState::complete, VolumeScanState::complete), Readiness::unavailable},
      {true, true, pickerStatus(VolumeScanState::complete, VolumeScanState::complete), Readiness::needsAuthorization},
      {true, false, std::nullopt, Readiness::needsScan},
      {true, false, pickerStatus(VolumeScanState::idle, VolumeScanState::complete, VolumeScanActivity::fullRecovery), Readiness::scanning},
      {true, false, pickerStatus(VolumeScanState::scanning, VolumeScanState::complete), Readiness::scanning},
      {true, false, pickerStatus(VolumeScanState::aborted, VolumeScanState::complete), Readiness::ready},
      {true, false, pickerStatus(VolumeScanState::idle, VolumeScanState::aborted), Readiness::needsScan},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Picker::readiness(c.available, c.needsAuthorization, c.status), c.readiness);
  }
  EXPECT_EQ(Picker::label(Readiness::scanning), "Scanning\u2026");
  EXPECT_EQ(Picker::label(Readiness::unavailable), "Volume not available");
  EXPECT_EQ(Picker::startHelp(Readiness::scanning), "Wait for scanning to finish");
}

TEST(DuplicateVolumePickerModelTest, AddableVolumesLeaveOutTheSelectedRoots) {
  // Selection goes by root path, here "/", and not by the volume's name.
  const auto addable = Picker::addableVolumes({pickerVolume("/", "System"), pickerVolume("/media/usb", "USB")}, {"/"});
  ASSERT_EQ(addable.size(), 1U);
  EXPECT_EQ(addable.front().name, "USB");
  EXPECT_TRUE(Picker::addableVolumes({pickerVolume("/")}, {"/"}).empty());
}

}  // namespace
}  // namespace quorrel::testing
