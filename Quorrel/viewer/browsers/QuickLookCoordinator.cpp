/*
 * Takes a preview request from a path to the panel: it finds the registered root holding the item,
 * leases access, has the broker read the item's facts, judges them, perhaps asks about a download,
 * and shows the item. Answers come back later, so the stages carry the request's generation and
 * stop token, and one that finds them outdated ends as superseded. Concluding the current request
 * frees its lease unless the item was presented. The callbacks hold the coordinator weakly and
 * still answer the caller when it has gone.
 */
#include "Quorrel/viewer/browsers/QuickLookCoordinator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "core/coverage/DescendantPath.h"
#include "platform/fs/FilePath.h"

namespace quorrel {

std::string_view quickLookFailureText(QuickLookFailure failure) {
  switch (failure) {
    case QuickLookFailure::missing:
      return "The selected item no longer exists. Refresh the scan or select another item.";
    case QuickLookFailure::unreadable:
      return "Quorrel does not currently have permission to preview the selected item.";
    case QuickLookFailure::metadataUnavailable:
      return "Quorrel could not safely inspect this item without reading its contents.";
    case QuickLookFailure::panelUnavailable:
      return "Quick Preview is not available right now. Try again after reopening the viewer.";
    case QuickLookFailure::accessUnavailable:
      return "Quorrel can no longer access this authorized location. Re-authorize it and try again.";
  }
  return "";
}

bool QuickLookResourceSnapshot::requiresDownloadConfirmation() const {
  if (isDirectory) {
    return false;
  }
  // A known status outranks the item's location: a file under a cloud folder is shown without a
  // question unless its status is `notDownloaded`. With no status, either sign of cloud storage is
  // enough to ask.
  if (downloadingStatus) {
    return *downloadingStatus == CloudDownloadingStatus::notDownloaded;
  }
  return isUbiquitousItem || isInCloudStorage;
}

std::expected<QuickLookResourceSnapshot, QuickLookReadError> readQuickLookResourceSnapshot(const std::string& path) {
  QuickLookResourceSnapshot snapshot;
  snapshot.isInCloudStorage = path.find("/Library/CloudStorage/") != std::string::npos;
  struct stat facts{};
  if (::lstat(path.c_str(), &facts) != 0) {
    const int error = errno;
    // A missing item is an answer, not a read error: the snapshot goes back with `isReachable`
    // false, which judge() reports as `missing`.
    if (error == ENOENT || error == ENOTDIR) {
      return snapshot;
    }
    return std::unexpected(error == EACCES || error == EPERM ? QuickLookReadError::permissionDenied
                                                             : QuickLookReadError::unavailable);
  }
  snapshot.isReachable = true;
  snapshot.isDirectory = S_ISDIR(facts.st_mode);
  snapshot.logicalSize = static_cast<std::int64_t>(facts.st_size);
  // `st_blocks` counts units of 512 bytes whatever the file system's own block size: 8 blocks are
  // 4096 bytes.
  snapshot.allocatedSize = static_cast<std::int64_t>(facts.st_blocks) * 512;
  // Asks for the effective user and about a link itself, not its target. An error other than a
  // refusal leaves `isReadable` absent, which judge() does not treat as unreadable.
  if (::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_EACCESS | AT_SYMLINK_NOFOLLOW) == 0) {
    snapshot.isReadable = true;
  } else if (errno == EACCES || errno == EPERM) {
    snapshot.isReadable = false;
  }
  if (const auto residency = cloudResidencyValues(path)) {
    snapshot.isUbiquitousItem = residency->isUbiquitous.value_or(false);
    snapshot.downloadingStatus = residency->downloadingStatus;
  }
  return snapshot;
}

QuickLookPresenter::~QuickLookPresenter() = default;

std::shared_ptr<QuickLookCoordinator> QuickLookCoordinator::make(Executor& mainQueue, QuickLookResourceReader reader,
                                                                 std::shared_ptr<QuickLookPresenter> presenter,
                                                                 Clock& clock) {
  // A shared pointer must own the object, because preview() and judge() rely on weak_from_this().
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<QuickLookCoordinator>(
      new QuickLookCoordinator(mainQueue, std::move(reader), std::move(presenter), clock));
}

QuickLookCoordinator::QuickLookCoordinator(Executor& mainQueue, QuickLookResourceReader reader,
                                           std::shared_ptr<QuickLookPresenter> presenter, Clock& clock)
    : mainQueue_(mainQueue),
      reader_(std::move(reader)),
      presenter_(std::move(presenter)),
      broker_(ScanIOPolicy::protectedTimeout(readDeadlineSeconds), clock) {}

std::string QuickLookCoordinator::rootKey(std::string_view rootPath) { return standardizePath(rootPath); }

void QuickLookCoordinator::setAccessContext(std::shared_ptr<OperationAccessContext> context,
                                            std::string_view rootPath) {
  contexts_.insert_or_assign(rootKey(rootPath), std::move(context));
}

void QuickLookCoordinator::removeAccessContext(std::string_view rootPath) {
  const std::string key = rootKey(rootPath);
  contexts_.erase(key);
  // Removing some other root leaves the current preview alone; with no active root the comparison
  // is unequal too.
  if (activeRoot_ != key) {
    return;
  }
  // The panel is closed while the lease is still held; endRequest() then gives it up.
  if (presenter_ && presenter_->isPanelVisible()) {
    presenter_->closePanel();
  }
  endRequest();
}

std::optional<std::string> QuickLookCoordinator::previewItem(std::size_t index) const {
  return index < previewItems_.size() ? std::optional(previewItems_[index]) : std::nullopt;
}

std::optional<std::string> QuickLookCoordinator::rootHolding(const std::string& path) const {
  std::optional<std::string> best;
  for (const auto& [root, context] : contexts_) {
    // The longest matching root wins: with "/a" and "/a/b" registered, "/a/b/c" belongs to "/a/b".
    // The matches all lie on the path's own line of parents, so a longer one is a closer one.
    if ((path == root || isStrictDescendantPath(path, root)) && (!best || root.size() > best->size())) {
      best = root;
    }
  }
  return best;
}

void QuickLookCoordinator::endRequest() {
  if (activeRequest_) {
    // The stop must be requested before the source is dropped: tokens already handed out would
    // otherwise never report it, and isCurrent() could still accept them.
    activeRequest_->request_stop();
    activeRequest_.reset();
  }
  activeLease_.reset();
  activeRoot_.reset();
}

QuickLookFailure QuickLookCoordinator::reportFailure(QuickLookFailure failure) {
  // The hook replaces the alert rather than adding to it. With neither hook nor presenter, the
  // failure is only returned.
  if (hooks_.feedback) {
    hooks_.feedback(failure);
  } else if (presenter_) {
    presenter_->alertFailure(failure);
  }
  return failure;
}

void QuickLookCoordinator::preview(const std::string& path, Done done) {
  // The earlier request's lease ends before this one takes its own.
  endRequest();
  // Lets conclude() tell a late answer to an older request from the current one, so that it cannot
  // free the newer request's lease.
  const std::uint64_t generation = ++generation_;
  const std::string item = standardizePath(path);
  const auto root = rootHolding(item);
  auto lease = root ? contexts_.at(*root)->acquireLease() : nullptr;
  if (!lease) {
    const auto outcome = QuickLookRequestOutcome::failed(reportFailure(QuickLookFailure::accessUnavailable));
    if (done) {
      done(outcome);
    }
    return;
  }
  activeLease_ = std::move(lease);
  activeRoot_ = root;
  activeRequest_.emplace();
  const std::stop_token stop = activeRequest_->get_token();
  // The work captures its own copies of the reader and the path, so it needs nothing from the
  // coordinator, which may be gone before the read ends.
  broker_.performThen(
      stop, [reader = reader_, item](const ScanIOControl&) { return reader(item); }, mainQueue_,
      [weak = weak_from_this(), item, generation, stop, done = std::move(done)](ReadResult read) {
        const auto self = weak.lock();
        if (!self) {
          if (done) {
            done(QuickLookRequestOutcome::failed(QuickLookFailure::panelUnavailable));
          }
          return;
        }
        self->judge(item, generation, stop, read, [weak, generation, done](QuickLookRequestOutcome outcome) {
          if (const auto owner = weak.lock()) {
            owner->conclude(generation, outcome, done);
          } else if (done) {
            done(QuickLookRequestOutcome::failed(QuickLookFailure::panelUnavailable));
          }
        });
      });
}

void QuickLookCoordinator::judge(const std::string& path, std::uint64_t generation, const std::stop_token& stop,
                                 const ReadResult& read,
                                 const std::function<void(QuickLookRequestOutcome)>& conclude) {
  using Outcome = QuickLookRequestOutcome;
  // Comes before the read result is looked at, so an abandoned request never raises an alert about
  // its item.
  if (!isCurrent(generation, stop)) {
    return conclude(Outcome::superseded());
  }
  if (!read.hasValue()) {
    // Past its deadline or refused by a busy broker: the facts could not be read.
    return conclude(Outcome::failed(reportFailure(QuickLookFailure::metadataUnavailable)));
  }
  if (!read.value()) {
    return conclude(Outcome::failed(reportFailure(read.value().error() == QuickLookReadError::permissionDenied
                                                      ? QuickLookFailure::unreadable
                                                      : QuickLookFailure::metadataUnavailable)));
  }
  const QuickLookResourceSnapshot& snapshot = *read.value();
  if (!snapshot.isReachable) {
    return conclude(Outcome::failed(reportFailure(QuickLookFailure::missing)));
  }
  if (!snapshot.requiresDownloadConfirmation()) {
    // True only for a definite "no"; an absent value goes on to the panel, which may still manage
    // to show the item.
    if (snapshot.isReadable == false) {
      return conclude(Outcome::failed(reportFailure(QuickLookFailure::unreadable)));
    }
    return conclude(present(path, generation, stop));
  }
  // The user may answer after another preview has begun. present() checks the generation again, so
  // a late "yes" ends as superseded instead of replacing the newer item.
  auto answered = [weak = weak_from_this(), path, generation, stop, conclude](bool allowed) {
    const auto self = weak.lock();
    if (!self) {
      return conclude(Outcome::failed(QuickLookFailure::panelUnavailable));
    }
    conclude(allowed ? self->present(path, generation, stop) : Outcome::cancelledDownload());
  };
  if (hooks_.confirmation) {
    hooks_.confirmation(path, std::move(answered));
  } else if (presenter_) {
    presenter_->confirmDownload(path, std::move(answered));
  } else {
    // With nobody to ask, the download counts as refused.
    answered(false);
  }
}

QuickLookRequestOutcome QuickLookCoordinator::present(const std::string& path, std::uint64_t generation,
                                                      const std::stop_token& stop) {
  if (!isCurrent(generation, stop)) {
    return QuickLookRequestOutcome::superseded();
  }
  bool shown = false;
  if (hooks_.presentation) {
    shown = hooks_.presentation(path);
  } else if (presenter_) {
    // Set before the panel is shown, so that the data source already answers with this item when
    // the panel opens.
    previewItems_ = {path};
    shown = presenter_->showPanel(path);
  }
  return shown ? QuickLookRequestOutcome::presented()
               : QuickLookRequestOutcome::failed(reportFailure(QuickLookFailure::panelUnavailable));
}

void QuickLookCoordinator::conclude(std::uint64_t generation, const QuickLookRequestOutcome& outcome,
                                    const Done& done) {
  // An older request still gets its `done` call but must not touch the newer one's state. After
  // removeAccessContext() the generation still matches, and the resets find nothing left to
  // release.
  if (generation == generation_) {
    activeRequest_.reset();
    // A preview on show keeps its lease so the panel can go on reading the item.
    if (outcome.kind != QuickLookRequestOutcome::Kind::presented) {
      activeLease_.reset();
      activeRoot_.reset();
    }
  }
  if (done) {
    done(outcome);
  }
}

}  // namespace quorrel
