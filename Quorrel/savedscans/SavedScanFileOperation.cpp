/*
 * Admits one saved-scan open or save at a time. begin claims the running flag, runOnFileQueue
 * works on a serial queue and posts back to the main queue, and there finish frees the flag before
 * the answer runs. The flag and waiters have no lock, so callers must be on the main queue too.
 */
#include "Quorrel/savedscans/SavedScanFileOperation.h"

#include <utility>

namespace quorrel {

std::shared_ptr<SavedScanFileOperation> SavedScanFileOperation::make(Executor& mainQueue, ShowProgress showProgress) {
  return std::shared_ptr<SavedScanFileOperation>(new SavedScanFileOperation(mainQueue, std::move(showProgress)));
}

SavedScanFileOperation::SavedScanFileOperation(Executor& mainQueue, ShowProgress showProgress)
    : mainQueue_(mainQueue),
      showProgress_(std::move(showProgress)),
      fileQueue_(std::make_shared<SerialQueue>(std::string(fileQueueLabel))) {}

void SavedScanFileOperation::waitForOperations(Task resumed) {
  if (!isRunning_) {
    resumed();
    return;
  }
  waiters_.push_back(std::move(resumed));
}

bool SavedScanFileOperation::begin(SavedScanFileOperationKind kind, bool presentsProgress) {
  if (isRunning_) {
    return false;
  }
  isRunning_ = true;
  if (presentsProgress && showProgress_) {
    closeProgress_ = showProgress_(kind);
  }
  return true;
}

void SavedScanFileOperation::runOnFileQueue(const std::string& path, SavedScanFileAccess access,
                                            std::function<void(const std::string& path)> work, Task answer) {
  fileQueue_->post([weak = weak_from_this(), &mainQueue = mainQueue_, path, access = std::move(access),
                    work = std::move(work), answer = std::move(answer)]() mutable {
    const bool began = access.begin && access.begin(path);
    work(path);
    // A missing or refused begin doesn't prevent the work; it only skips the matching end.
    if (began && access.end) {
      access.end(path);
    }
    mainQueue.post([weak, answer = std::move(answer)]() mutable {
      // If the object has gone, finish is skipped but the answer still runs.
      if (const auto self = weak.lock()) {
        self->finish();
      }
      answer();
    });
  });
}

void SavedScanFileOperation::finish() {
  if (auto close = std::exchange(closeProgress_, nullptr)) {
    close();
  }
  isRunning_ = false;
  // Emptied before the loop because a waiter may queue again. When the first of two waiters begins
  // an operation, the second still runs and finds begin returning false.
  std::vector<Task> released = std::exchange(waiters_, {});
  for (Task& waiter : released) {
    waiter();
  }
}

}  // namespace quorrel
