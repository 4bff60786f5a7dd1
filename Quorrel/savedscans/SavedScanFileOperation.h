#pragma once

#include <cerrno>
#include <exception>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/savedscans/SavedScanFileFailure.h"
#include "platform/dispatch/Executor.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/dispatch/Task.h"

namespace quorrel {

// What is held on the file while its operation runs, on the file queue: `begin` answers whether
// access began, and only then is `end` called.
struct SavedScanFileAccess {
  std::function<bool(const std::string& path)> begin;
  std::function<void(const std::string& path)> end;

  // Linux has no per-file access scope: it always begins and ends with nothing to do.
  static SavedScanFileAccess securityScoped() {
    return {[](const std::string&) { return true; }, [](const std::string&) {}};
  }
};

// The app's one runner of saved-scan saves and opens: one at a time in the whole app (a second is
// refused, never queued), the work on the "ca.norrick.Quorrel.saved-scan-files" queue, a progress
// panel while it runs, and waiters released once it ended. The flag, the waiters and the panel
// live on the main queue; the work must not touch them.
class SavedScanFileOperation : public std::enable_shared_from_this<SavedScanFileOperation> {
 public:
  static constexpr std::string_view fileQueueLabel = "ca.norrick.Quorrel.saved-scan-files";
  // Shows the operation's panel and gives back what closes it.
  using ShowProgress = std::function<std::function<void()>(SavedScanFileOperationKind kind)>;

  static std::shared_ptr<SavedScanFileOperation> make(Executor& mainQueue, ShowProgress showProgress);

  bool isRunning() const { return isRunning_; }

  // Runs `resumed` at once when nothing runs, else once the running operation ended (before its
  // caller hears of it). It does not wait again for an operation started meanwhile.
  void waitForOperations(Task resumed);

  // Refuses at once, with nothing shown or queued, while another operation runs. Else marks the
  // operation running, shows the panel when asked, runs `work` on the file queue with the access
  // held, then on the main queue closes the panel, clears the mark, releases the waiters and
  // answers `reply` with the work's result. A work that throws answers as a failed file access.
  template <class Result>
  void perform(SavedScanFileOperationKind kind, const std::string& path, bool presentsProgress,
               SavedScanFileAccess access, std::function<SavedScanFileResult<Result>(const std::string& path)> work,
               std::move_only_function<void(SavedScanFileResult<Result>)> reply) {
    if (!begin(kind, presentsProgress)) {
      reply(std::unexpected(SavedScanFileFailure{SavedScanFileOperationError::operationInProgress}));
      return;
    }
    auto outcome = std::make_shared<std::optional<SavedScanFileResult<Result>>>();
    runOnFileQueue(
        path, std::move(access),
        [outcome, work = std::move(work)](const std::string& file) {
          try {
            *outcome = work(file);
          } catch (const std::exception&) {
            *outcome = std::unexpected(SavedScanFileFailure{SavedScanCodecError{FileError::fromErrno(EIO, "use", file)}});
          }
        },
        [outcome, reply = std::move(reply)]() mutable { reply(std::move(**outcome)); });
  }

 private:
  SavedScanFileOperation(Executor& mainQueue, ShowProgress showProgress);

  bool begin(SavedScanFileOperationKind kind, bool presentsProgress);
  void runOnFileQueue(const std::string& path, SavedScanFileAccess access,
                      std::function<void(const std::string& path)> work, Task answer);
  void finish();

  Executor& mainQueue_;
  ShowProgress showProgress_;
  std::shared_ptr<SerialQueue> fileQueue_;
  bool isRunning_ = false;
  std::function<void()> closeProgress_;
  std::vector<Task> waiters_;
};

}  // namespace quorrel
