/*
 * Saves a viewer's scan to a file at a chosen destination. runSavePanel checks that a save can
 * start, takes the snapshot, asks for a path and passes both to save, which hands the writing to
 * services_.files. The completion reports to the model if it still exists, clears isSaving_ and
 * ends the work registered with the update gate.
 */
#include "Quorrel/viewer/content/CompletedScanSave.h"

#include <utility>

#include "Quorrel/savedscans/SavedScanFileWorkflow.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/random/Uuid.h"

namespace quorrel {

// The object must live in a shared_ptr, because save calls weak_from_this for its completion.
std::shared_ptr<CompletedScanSave> CompletedScanSave::make(std::weak_ptr<ViewerViewModel> model, Services services) {
  return std::shared_ptr<CompletedScanSave>(new CompletedScanSave(std::move(model), std::move(services)));
}

CompletedScanSave::CompletedScanSave(std::weak_ptr<ViewerViewModel> model, Services services)
    : model_(std::move(model)), services_(std::move(services)) {}

void CompletedScanSave::runSavePanel() {
  const auto model = model_.lock();
  if (!model || isSaving_ || !services_.files || services_.files->isRunning() || !services_.chooseDestination) {
    return;
  }
  // The snapshot is taken before the chooser opens, so the file holds the scan as it was at the
  // request, and a scan that cannot be exported never brings up the chooser.
  auto snapshot = model->makeSavedScanExportSnapshot(services_.now());
  if (!snapshot) {
    model->presentSaveScanFailure(snapshot.error());
    return;
  }
  const std::optional<std::string> path =
      services_.chooseDestination(defaultSavedScanFileName(snapshot->sourceRoot.label));
  if (path) {
    save(std::move(*snapshot), savedScanPathWithExtension(*path));
  }
}

void CompletedScanSave::save(SavedScanExportSnapshot snapshot, const std::string& path) {
  if (isSaving_ || !services_.files) {
    return;
  }
  isSaving_ = true;
  const std::string workIdentifier = "saved-scan-" + Uuid::random().text();
  std::weak_ptr<UpdateInstallSafetyGate> gate;
  // Both the provider and the gate it returns may be null; the save then runs unregistered. The
  // completion holds the gate weakly, so a pending write does not extend its life.
  if (const auto held = services_.updateInstallSafetyGate ? services_.updateInstallSafetyGate() : nullptr) {
    held->beginWork(UpdateInstallSafetyGate::Activity::filesystemMutation, workIdentifier);
    gate = held;
  }
  // The writer shares one const snapshot, so copying the callable does not copy the scan.
  auto shared = std::make_shared<const SavedScanExportSnapshot>(std::move(snapshot));
  services_.files->perform<void>(
      SavedScanFileOperationKind::save, path, true, SavedScanFileAccess::securityScoped(),
      [shared](const std::string& file) {
        return writeSavedScanDocument(*shared, file, SavedScanImportPolicy::defaultPolicy());
      },
      [weak = weak_from_this(), model = model_, gate, workIdentifier, path](SavedScanFileResult<void> written) {
        // A closed window's save still ends, and still lets an update's relaunch go.
        if (const auto shown = model.lock()) {
          if (written) {
            shown->presentSaveScanSuccess(path);
          } else {
            shown->presentSaveScanFailure(savedScanErrorMessage(written.error(), SavedScanFileOperationKind::save));
          }
        }
        if (const auto self = weak.lock()) {
          self->isSaving_ = false;
        }
        if (const auto held = gate.lock()) {
          held->endWork(UpdateInstallSafetyGate::Activity::filesystemMutation, workIdentifier);
        }
      });
}

}  // namespace quorrel
