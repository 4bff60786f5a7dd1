/*
 * Takes one preview request at a time from path to presenter. preview finds the registered root
 * that holds the item, takes a lease from its access context, and has a broker run the reader; the
 * result returns on the main queue, where finish shows the item or reports why it cannot be shown.
 * generation_ tells the newest request from older ones, whose results are dropped as superseded.
 * The lease is held while the item is read and, after a success, while it is on show.
 */
#include "Quorrel/browsers/QuickLookCoordinator.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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
      return "The preview is not available right now. Try again after reopening the viewer.";
    case QuickLookFailure::accessUnavailable:
      return "Quorrel can no longer access this authorized location. Re-authorize it and try again.";
  }
  // Reached only by a value outside the enum. Without a default label, a compiler with switch
  // warnings can point out an enumerator that has no text.
  return "";
}

QuickLookItem readQuickLookItemFacts(const std::string& path) {
  QuickLookItem item;
  item.path = path;
  struct stat facts{};
  if (::lstat(path.c_str(), &facts) != 0) {
    // The defaults stand here: not reachable, and readability unknown.
    return item;
  }
  item.isReachable = true;
  item.isDirectory = S_ISDIR(facts.st_mode);
  // For a link this is the length of the target path it stores, as lstat describes the link
  // itself.
  item.logicalSize = static_cast<std::int64_t>(facts.st_size);
  item.modified = Timestamp(std::chrono::seconds(facts.st_mtim.tv_sec) + std::chrono::nanoseconds(facts.st_mtim.tv_nsec));
  item.isReadable = ::faccessat(AT_FDCWD, path.c_str(), R_OK, AT_SYMLINK_NOFOLLOW) == 0;
  return item;
}

QuickLookPresenter::~QuickLookPresenter() = default;

std::shared_ptr<QuickLookCoordinator> QuickLookCoordinator::make(Executor& mainQueue, ItemReader reader,
                                                                 std::shared_ptr<QuickLookPresenter> presenter,
                                                                 Clock& clock) {
  // The constructor is private, so make_shared cannot reach it. The object must be owned by a
  // shared_ptr, because preview relies on weak_from_this to find it again.
  return std::shared_ptr<QuickLookCoordinator>(
      new QuickLookCoordinator(mainQueue, std::move(reader), std::move(presenter), clock));
}

QuickLookCoordinator::QuickLookCoordinator(Executor& mainQueue, ItemReader reader,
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
  // activeRoot_ stays set after a successful preview, so this also closes one that is on show.
  // Raising generation_ makes a result still on its way arrive as superseded.
  if (activeRoot_ == key) {
    ++generation_;
    endRequest();
    presenter_->close();
  }
}

std::optional<std::string> QuickLookCoordinator::rootHolding(const std::string& path) const {
  std::optional<std::string> best;
  for (const auto& [root, context] : contexts_) {
    // With roots "/data" and "/data/projects", the item "/data/projects/a.txt" lies under both,
    // and the longer key wins. Roots that hold the same path are nested, so their lengths differ.
    if ((path == root || isStrictDescendantPath(path, root)) && (!best || root.size() > best->size())) {
      best = root;
    }
  }
  return best;
}

void QuickLookCoordinator::endRequest() {
  if (activeRequest_) {
    activeRequest_->request_stop();
    activeRequest_.reset();
  }
  activeLease_.reset();
  activeRoot_.reset();
}

void QuickLookCoordinator::preview(const std::string& path, std::function<void(Outcome)> done) {
  // Ends the earlier request and its lease before a new root is looked up, so even a preview that
  // fails below supersedes the one before it.
  endRequest();
  const std::uint64_t generation = ++generation_;
  const std::string item = standardizePath(path);
  const auto root = rootHolding(item);
  auto lease = root ? contexts_.at(*root)->acquireLease() : nullptr;
  if (!lease) {
    presenter_->reportFailure(QuickLookFailure::accessUnavailable);
    if (done) {
      // On this path done runs before preview returns; on the others it runs later, from the main
      // queue.
      done(Outcome::failed);
    }
    return;
  }
  activeLease_ = std::move(lease);
  activeRoot_ = root;
  // A stop source cannot be reset once stopped, so each request gets a new one.
  activeRequest_.emplace();
  broker_.performThen(
      activeRequest_->get_token(), [reader = reader_, item](const ScanIOControl& control) { return reader(item, control); },
      mainQueue_,
      [weak = weak_from_this(), generation, done = std::move(done)](ScanIOResult<QuickLookItem> result) {
        const auto self = weak.lock();
        // An older result must leave the members alone: the lease and root now belong to a newer
        // request, or have been cleared.
        if (!self || generation != self->generation_) {
          if (done) {
            done(Outcome::superseded);
          }
          return;
        }
        if (!result.hasValue()) {
          // Past its deadline, refused by a busy broker or cancelled: the item could not be read.
          self->endRequest();
          self->presenter_->reportFailure(QuickLookFailure::metadataUnavailable);
          if (done) {
            done(Outcome::failed);
          }
          return;
        }
        self->finish(result.value(), done);
      });
}

void QuickLookCoordinator::finish(const QuickLookItem& item, const std::function<void(Outcome)>& done) {
  // The read is over, so the source is dropped without asking for a stop.
  activeRequest_.reset();
  std::optional<QuickLookFailure> failure;
  if (!item.isReachable) {
    failure = QuickLookFailure::missing;
  } else if (item.isReadable == false) {
    failure = QuickLookFailure::unreadable;
  }
  if (failure) {
    activeLease_.reset();
    activeRoot_.reset();
    presenter_->reportFailure(*failure);
  } else {
    // A preview on show keeps its lease until the next preview or its root's removal.
    presenter_->present(item);
  }
  if (done) {
    // Called last, when the lease, the root and the presenter are already settled.
    done(failure ? Outcome::failed : Outcome::presented);
  }
}

}  // namespace quorrel
