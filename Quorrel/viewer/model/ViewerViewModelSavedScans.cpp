/*
 * Opens a saved scan as a finished viewer and prepares a finished scan for saving. On the way in,
 * `makeForImportedSavedScan` builds a model from the document's root and settings, and
 * `applyImportedSavedScan` then fills in the state a completed scan would have. On the way out,
 * `makeSavedScanExportSnapshot` gathers tree, coverage and accounting or says which one is
 * missing. The outcome of a save is reported as a toast.
 */
#include <filesystem>
#include <utility>

#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// The last component of `path` taken as a file path ("/a/b/" gives "b"); empty for "/".
std::string lastSavedScanPathComponent(const std::string& path) {
  std::filesystem::path parsed(path);
  // A trailing slash leaves the filename empty, so "/a/b/" is first cut to "/a/b".
  if (!parsed.has_filename()) {
    parsed = parsed.parent_path();
  }
  std::string name = parsed.filename().string();
  return name == "/" ? std::string() : name;
}

ToastContent savedScanToast(std::string message, bool isError) {
  ToastContent toast = ToastContent::plain(std::move(message));
  toast.isError = isError;
  return toast;
}

}  // namespace

std::shared_ptr<ViewerViewModel> ViewerViewModel::makeForImportedSavedScan(
    Services services, const ImportedSavedScanDocument& document, std::optional<IndexNode> root,
    std::shared_ptr<InvestigationFilterStore> filterStore) {
  const SavedScanDocument& saved = document.document();
  Arguments arguments;
  arguments.rootPath = saved.root.name.str();
  arguments.activeVisualization = SettingsStore::activeVisualization(*services.settings);
  arguments.isSnapshotTier = true;
  arguments.storageCapacityRootPath = arguments.rootPath;
  arguments.storageScanRootKind = saved.sourceRoot.kind;
  arguments.investigationFilterStore = std::move(filterStore);
  arguments.viewerFilesystemReader = ViewerFilesystemReader::make(ViewerFilesystemReader::systemCapacityRead(),
                                                                  services.clock);
  arguments.startsStorageSampling = false;
  // `services` is moved away here, so settings and clock have to be read above.
  std::shared_ptr<ViewerViewModel> model = make(std::move(services), std::move(arguments));
  model->applyImportedSavedScan(document, std::move(root));
  return model;
}

void ViewerViewModel::applyImportedSavedScan(const ImportedSavedScanDocument& document,
                                             std::optional<IndexNode> root) {
  const SavedScanDocument& saved = document.document();
  importedSavedScan = ImportedSavedScanPresentation{saved.documentID, saved.capturedAt, saved.sourceRoot.label};
  scanState = ScanState::complete;
  isSnapshotTier = true;
  hasEverEnabledWatch = false;
  scanProgress = std::nullopt;
  recoveryActivity = std::nullopt;
  recoveryTriggers = std::vector<WatchRecoveryTrigger>{};
  recoveryProgress = std::nullopt;
  scanFailureReason = std::nullopt;
  const std::optional<ScanProgress>& progress = saved.coverage.bestKnownProgress();
  // A coverage without known progress shows as zero unreadable items.
  unreadableCount = progress ? progress->unreadableCount : 0;
  scanCoverage = saved.coverage;
  lastScanCompletedAt = saved.coverage.completedAt();
  // Adopted last, when state and coverage already describe a completed scan. A tree passed in by
  // the caller is used as it is; otherwise one is built from the document.
  adoptSnapshot(root ? std::move(*root) : saved.root.indexTree(), saved.coverage.publishedVersion());
}

// Asks for the same state, tree and coverage as `makeSavedScanExportSnapshot`, and also rules out
// a viewer that itself shows an imported scan.
bool ViewerViewModel::canSaveCompletedScan() const {
  return *scanState == ScanState::complete && !isImportedSavedScan() && snapshotRoot->has_value() &&
         scanCoverage->has_value();
}

// Checks in a fixed order and returns the first failure, so a running scan is reported as not
// complete even if it has no tree yet. The optionals are read only after these checks.
std::expected<SavedScanExportSnapshot, SavedScanWorkflowError> ViewerViewModel::makeSavedScanExportSnapshot(
    Timestamp capturedAt) const {
  if (*scanState != ScanState::complete) {
    return std::unexpected(SavedScanWorkflowError::scanNotComplete);
  }
  if (!snapshotRoot->has_value()) {
    return std::unexpected(SavedScanWorkflowError::snapshotUnavailable);
  }
  if (!scanCoverage->has_value()) {
    return std::unexpected(SavedScanWorkflowError::coverageUnavailable);
  }
  SavedScanExportSnapshot snapshot{.capturedAt = capturedAt,
                                   .sourceRoot = {},
                                   .root = **snapshotRoot,
                                   .coverage = **scanCoverage,
                                   .storageAccounting = currentStorageAccountingResult()};
  // A known root kind wins; without one, a whole-volume scan scope means a volume and any other
  // scope a directory.
  snapshot.sourceRoot.kind = capacity_.rootKind().value_or(
      capacity_.scanScope() == StorageAccountingScanScope::wholeVolume ? ScanRootKind::volume : ScanRootKind::directory);
  snapshot.sourceRoot.label = lastSavedScanPathComponent(*rootPath);
  // The root "/" has no last component, so its full path serves as the label.
  if (snapshot.sourceRoot.label.empty()) {
    snapshot.sourceRoot.label = *rootPath;
  }
  return snapshot;
}

void ViewerViewModel::presentSaveScanFailure(SavedScanWorkflowError error) {
  toasts_.show(savedScanToast(std::string(savedScanWorkflowMessage(error)), true));
}

void ViewerViewModel::presentSaveScanFailure(std::string workflowMessage) {
  toasts_.show(savedScanToast(std::move(workflowMessage), true));
}

void ViewerViewModel::presentSaveScanSuccess(const std::string& writtenPath) {
  // Names only the file, not the folder it was written to: "/a/b" is announced by its last part,
  // "b".
  toasts_.show(savedScanToast("Saved scan to " + displayedName(lastSavedScanPathComponent(writtenPath)) + ".", false));
}

}  // namespace quorrel
