/*
 * Opens a saved scan file and shows it in its own window, at most one registered per document ID.
 * openSavedScan has the file service prepare the import and passes the result to
 * showPreparedSavedScan, which brings the existing window forward or makes a new one. opened gets
 * true only once a window has been brought to the front.
 */
#include <utility>

#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {

void AppCoordinator::openSavedScan(const std::string& path, const SavedScanImportPolicy& policy, Reply<bool> opened) {
  const std::shared_ptr<SavedScanFileOperation> files = services_.savedScanFiles;
  // A second request while a file operation runs is refused with a message; shutdown or a missing
  // file service is refused without one.
  if (files && files->isRunning()) {
    authorizationErrorMessage_ = savedScanErrorMessage(SavedScanFileOperationError::operationInProgress,
                                                       SavedScanFileOperationKind::open);
    opened(false);
    return;
  }
  if (isShuttingDown_ || !files) {
    opened(false);
    return;
  }
  isOpeningSavedScan_ = true;
  authorizationErrorMessage_.reset();
  files->perform<PreparedSavedScanImport>(
      SavedScanFileOperationKind::open, path, true, SavedScanFileAccess::securityScoped(),
      [policy](const std::string& file) { return prepareSavedScanImport(file, policy); },
      [weak = weak_from_this(), opened = std::move(opened)](SavedScanFileResult<PreparedSavedScanImport> prepared) mutable {
        const auto self = weak.lock();
        // Cleared before the shutdown and error checks, so the flag does not stay set when they
        // return early.
        if (self) {
          self->isOpeningSavedScan_ = false;
        }
        if (!self || self->isShuttingDown_) {
          opened(false);
          return;
        }
        if (!prepared) {
          self->authorizationErrorMessage_ = savedScanErrorMessage(prepared.error(), SavedScanFileOperationKind::open);
          opened(false);
          return;
        }
        self->showPreparedSavedScan(std::move(*prepared), std::move(opened));
      });
}

void AppCoordinator::showPreparedSavedScan(PreparedSavedScanImport prepared, Reply<bool> opened) {
  // Read before prepared is moved into the new window. The ID comes from the document and not from
  // the path, so two copies of one file share a window.
  const std::string documentID = prepared.imported.document().documentID.text();
  if (const auto open = savedScanViewerControllers_.find(documentID); open != savedScanViewerControllers_.end()) {
    open->second->bringToFront();
    opened(true);
    return;
  }
  if (!services_.makeSavedScanWindow) {
    opened(false);
    return;
  }
  const std::shared_ptr<CoordinatedWindow> window = services_.makeSavedScanWindow(std::move(prepared));
  if (!window) {
    opened(false);
    return;
  }
  // Only this very window's close forgets the document: a newer window of it may be registered.
  window->setOnWindowWillClose([weak = weak_from_this(), documentID, closing = std::weak_ptr(window)] {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    const auto open = self->savedScanViewerControllers_.find(documentID);
    if (open != self->savedScanViewerControllers_.end() && open->second == closing.lock()) {
      self->savedScanViewerControllers_.erase(open);
    }
  });
  savedScanViewerControllers_.insert_or_assign(documentID, window);
  window->bringToFront();
  opened(true);
}

}  // namespace quorrel
