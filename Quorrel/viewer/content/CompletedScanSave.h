#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/coordinator/UpdateInstallSafetyGate.h"
#include "Quorrel/savedscans/SavedScanFileOperation.h"
#include "core/documents/savedscan/SavedScanExportSnapshot.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ViewerViewModel;

// One viewer window's "Save Completed Scan…": the scan as it stands when asked, a file chosen by
// the user, written through the app's saved-scan runner while an update's relaunch waits, and a
// toast saying how it went. A window never runs two saves. Qt-free, main queue only.
class CompletedScanSave : public std::enable_shared_from_this<CompletedScanSave> {
 public:
  struct Services {
    std::shared_ptr<SavedScanFileOperation> files;
    // The save dialog, proposing `defaultName`; the chosen path, or none when cancelled.
    std::function<std::optional<std::string>(const std::string& defaultName)> chooseDestination;
    // The gate that holds an update's relaunch; none while the app has no coordinator.
    std::function<std::shared_ptr<UpdateInstallSafetyGate>()> updateInstallSafetyGate;
    std::function<Timestamp()> now = currentTimestamp;
  };

  static std::shared_ptr<CompletedScanSave> make(std::weak_ptr<ViewerViewModel> model, Services services);

  bool isSaving() const { return isSaving_; }
  // Nothing while a save runs anywhere. Otherwise takes the scan now (a refusal is the model's
  // toast), asks for the file and saves there; a cancelled dialog changes nothing.
  void runSavePanel();
  // Returns at once while this window saves already.
  void save(SavedScanExportSnapshot snapshot, const std::string& path);

 private:
  CompletedScanSave(std::weak_ptr<ViewerViewModel> model, Services services);

  std::weak_ptr<ViewerViewModel> model_;
  Services services_;
  bool isSaving_ = false;
};

}  // namespace quorrel
