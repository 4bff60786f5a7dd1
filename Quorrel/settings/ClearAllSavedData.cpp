/*
 * Removes the app's saved folders on a background worker and, if that succeeds, wipes the stored
 * settings on the main queue. The folder work reports through an inner result, wrapped in the
 * broker's own answer, so a missing answer and a failed removal are told apart. Settings are
 * touched last, which leaves them intact after any failure.
 */
#include "Quorrel/settings/ClearAllSavedData.h"

#include <fcntl.h>

#include <cerrno>
#include <string_view>

#include "Quorrel/guide/FeatureGuideProgressStore.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/savedscans/BaselineStore.h"
#include "core/scanner/ScanIOBroker.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/fs/FilePath.h"
#include "platform/fs/RemoveTree.h"

namespace quorrel {
namespace {

// A folder that is not there, or whose parent is not, is already clear.
std::expected<void, FileError> removeSavedDataFolder(const std::string& path) {
  const std::string parent(deletingLastPathComponent(path));
  // The folder is removed relative to this open parent, so renaming the parent in between does not
  // redirect the removal to another place.
  const FileDescriptor parentFd(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!parentFd.isOpen()) {
    return errno == ENOENT ? std::expected<void, FileError>{}
                           : std::unexpected(FileError::fromErrno(errno, "open", parent));
  }
  auto removed = removeTreeAt(parentFd.get(), std::string(lastPathComponent(path)), path);
  // The folder can be absent although its parent exists; that counts as success too.
  if (!removed && removed.error().kind() == FileErrorCode::notFound) {
    return {};
  }
  return removed;
}


// Blocks: the folders may lie on a network volume.
std::expected<void, FileError> removeSavedDataFolders(const SavedDataFolders& folders) {
  // Checked before the loop, so without a data folder the crash guard folder is left alone as
  // well.
  if (!folders.data) {
    return std::unexpected(FileError::fromErrno(ENOENT, "find", "the saved data folder"));
  }
  // The data folder goes first, and its failure ends the loop with the crash guard folder
  // untouched. An unset crash guard path is skipped.
  for (const std::optional<std::string>& folder : {folders.data, folders.crashGuard}) {
    if (folder) {
      if (auto removed = removeSavedDataFolder(*folder); !removed) {
        return removed;
      }
    }
  }
  return {};
}

// Main queue.
void forgetSavedSettings(UserDefaults& defaults) {
  SettingsStore::restoreDefaults(defaults);
  for (const std::string& key : defaults.keys()) {
    // Keys without this prefix are not removed by this sweep.
    if (key.starts_with("quorrel.")) {
      defaults.remove(key);
    }
  }
  // Posted after the removal, so an observer that reads the settings again finds them already
  // cleared.
  NotificationCenter& center = NotificationCenter::defaultCenter();
  center.post(std::string(BaselineStore::kStorageChangedNotification));
  center.post(std::string(BaselineStore::kHistoryChangedNotification));
  center.post(std::string(FeatureGuideProgressStore::didChangeNotification));
}

}  // namespace

SavedDataFolders SavedDataFolders::of(const XdgEnvironment& environment) {
  const std::optional<std::string> state = productDirectory(ProductDirectory::state, environment);
  return {.data = productDirectory(ProductDirectory::support, environment),
          .crashGuard = state ? std::optional(appendPathComponent(*state, "scan-crash-guard")) : std::nullopt};
}

void clearAllSavedData(std::shared_ptr<UserDefaults> defaults, SavedDataFolders folders, Executor& mainQueue,
                       Clock& clock, double deadlineSeconds,
                       std::move_only_function<void(std::expected<void, FileError>)> done) {
  // Copied before `folders` is moved into the job, because the failure answer below still needs a
  // path to show.
  const std::string shownFolder = folders.data.value_or("the saved data folder");
  // Held by its answer, which the broker posts by the deadline at the latest.
  const auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(deadlineSeconds), clock);
  broker->performThen(
      {}, [folders = std::move(folders)](const ScanIOControl&) { return removeSavedDataFolders(folders); }, mainQueue,
      [broker, defaults = std::move(defaults), shownFolder,
       done = std::move(done)](ScanIOResult<std::expected<void, FileError>> answer) mutable {
        // No value means the removal gave no result in time or at all: a timeout is reported as
        // ETIMEDOUT, every other outcome as EBUSY. The settings stay as they are.
        if (!answer.hasValue()) {
          const int reason = answer.outcome() == ScanIOOutcome::timedOut ? ETIMEDOUT : EBUSY;
          done(std::unexpected(FileError::fromErrno(reason, "remove", shownFolder)));
          return;
        }
        std::expected<void, FileError> removed = std::move(answer).value();
        // Settings are forgotten before `done` runs, so a caller that quits in response does so
        // with the store already cleared.
        if (removed) {
          forgetSavedSettings(*defaults);
        }
        done(std::move(removed));
      });
}

}  // namespace quorrel
