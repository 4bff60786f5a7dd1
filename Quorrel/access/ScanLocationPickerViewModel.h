#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/ScanLocationPickerItem.h"
#include "Quorrel/access/ScanLocationVolumeSource.h"
#include "platform/dispatch/Executor.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// The "Choose What to Scan" picker: the mounted volumes, kept current while the window is open,
// and the one the user selected. It never opens anything itself: a chosen volume, the wish for a
// folder and a cancel go to the owner's callbacks. Nothing is ever selected but by the user, and
// a selection whose volume leaves the list is dropped. Main queue only; made with make().
class ScanLocationPickerViewModel : public std::enable_shared_from_this<ScanLocationPickerViewModel> {
 public:
  static constexpr std::string_view noSelectionHelp = "Select a volume to start scanning.";

  // Starts following the source at once (hidden volumes are never asked for).
  static std::shared_ptr<ScanLocationPickerViewModel> make(Executor& mainQueue,
                                                           std::shared_ptr<ScanLocationVolumeSource> volumeSource,
                                                           bool requiresAuthorizationConfirmation);
  // Stops following the source, without telling it to stop.
  ~ScanLocationPickerViewModel();
  ScanLocationPickerViewModel(const ScanLocationPickerViewModel&) = delete;
  ScanLocationPickerViewModel& operator=(const ScanLocationPickerViewModel&) = delete;

  const std::vector<ScanLocationPickerItem>& locations() const { return locations_; }
  const std::optional<std::string>& selectedLocationID() const { return selectedLocationID_; }
  bool requiresAuthorizationConfirmation() const { return requiresAuthorizationConfirmation_; }
  std::optional<ScanLocationPickerItem> selectedLocation() const;
  std::vector<ScanLocationPickerItem> builtInLocations() const;
  std::vector<ScanLocationPickerItem> mountedElsewhereLocations() const;

  // Keeps `url` only when a listed volume has it; anything else clears the selection.
  void setSelection(const std::optional<std::string>& url);
  void chooseLocation(const std::string& url);
  void startScan();
  void chooseFolder();
  void cancel();
  // The Start Scan button's help: what it would scan, or what to do first.
  std::string startScanHelp() const;
  // Stops following the list and asks the source (on a later turn) to stop monitoring.
  void stopWatchingVolumes();

  // Told after every list and every selection change.
  ObservationSignal<> changed;

  std::function<void(const ScanLocationPickerItem&)> onChooseLocation;
  std::function<void()> onChooseFolder;
  std::function<void()> onCancel;

 private:
  ScanLocationPickerViewModel(Executor& mainQueue, std::shared_ptr<ScanLocationVolumeSource> volumeSource,
                              bool requiresAuthorizationConfirmation);
  void watchVolumes();
  void receiveNextList();
  void applyVolumes(const ScanLocationVolumeSource::VolumeList& volumes);

  Executor& mainQueue_;
  std::shared_ptr<ScanLocationVolumeSource> volumeSource_;
  const bool requiresAuthorizationConfirmation_;
  std::vector<ScanLocationPickerItem> locations_;
  std::optional<std::string> selectedLocationID_;
  std::shared_ptr<ScanLocationVolumeSource::VolumeListStream> stream_;  // none once no longer followed
};

}  // namespace quorrel
