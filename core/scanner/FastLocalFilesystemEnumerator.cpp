#include "core/scanner/FastLocalFilesystemEnumerator.h"

#include <sys/stat.h>
#include <sys/types.h>

#include <fts.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "core/index/CheckedArithmetic.h"
#include "core/scanner/DirectoryReadIssue.h"
#include "platform/dispatch/Clock.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

using Step = OrderedFilesystemEnumerationStep;

// One fts entry gives at most an entry, its completion and an issue (an unreadable directory).
constexpr std::size_t kMostStepsPerFtsEntry = 3;

std::string pathOf(const FTSENT& entry) { return std::string(entry.fts_path, entry.fts_pathlen); }

DirectoryReadIssue issueFor(std::string path, int errorNumber) {
  FileError error = FileError::fromErrno(errorNumber == 0 ? EIO : errorNumber, directoryListingOperation, path);
  return {std::move(path), std::move(error)};
}

// fts gives no errno for a directory cycle; naming it keeps it apart from a failing device.
int cycleErrno(const FTSENT& entry) { return entry.fts_errno == 0 ? ELOOP : entry.fts_errno; }

// Adds a finished child's count to the directory it was found in, whose count is kept in the fts
// entry itself. A skipped directory (−1) never has children to credit.
void creditParent(FTSENT& entry, long count) {
  FTSENT* parent = entry.fts_parent;
  if (parent == nullptr) {
    return;
  }
  requireInvariant(parent->fts_number >= 0, "credited a directory that fts was told to skip");
  parent->fts_number = checkedAdd(parent->fts_number, count, "a represented-node count overflowed");
}

}  // namespace

// The fts stream and what the worker needs to read it. Every fts call happens under `mutex_`: an
// abandoned page read may still be running when the close after a release starts.
class FastLocalFilesystemEnumerator::Walk {
 public:
  Walk(std::string rootPath, FTS* stream, EntrySettlePolicy settlePolicy)
      : rootPath_(std::move(rootPath)), settlePolicy_(std::move(settlePolicy)), stream_(stream) {}
  ~Walk() { closeLocked(); }  // the last owner: nothing else can hold the lock
  Walk(const Walk&) = delete;
  Walk& operator=(const Walk&) = delete;

  const std::string& rootPath() const { return rootPath_; }
  bool isOpen() const { return isOpen_.load(std::memory_order_acquire); }

  // Reads on until the page is full or the walk ends (finished is then its last step). When the
  // call is abandoned the stream is closed and the page is just cancelled.
  std::vector<Step> readPage(const ScanIOControl& control, std::vector<Step> page) {
    page.clear();
    const std::lock_guard lock(mutex_);
    if (stream_ == nullptr) {
      page.emplace_back(EnumerationFinished{});
      return page;
    }
    while (control.active()) {
      if (page.size() + kMostStepsPerFtsEntry > pageCapacity) {
        return page;
      }
      errno = 0;
      FTSENT* entry = fts_read(stream_);
      if (entry == nullptr) {
        const int error = errno;
        closeLocked();
        if (error != 0) {
          page.emplace_back(issueFor(rootPath_, error));
        }
        page.emplace_back(EnumerationFinished{});
        return page;
      }
      if (!control.active()) {
        break;
      }
      handle(*entry, page);
      control.sendHeartbeat();
    }
    closeLocked();
    page.clear();
    page.emplace_back(EnumerationCancelled{});
    return page;
  }

  void close() {
    const std::lock_guard lock(mutex_);
    closeLocked();
  }

 private:
  void closeLocked() {
    if (stream_ != nullptr) {
      fts_close(stream_);
      stream_ = nullptr;
      isOpen_.store(false, std::memory_order_release);
    }
  }

  // The root (level 0) is never an entry and never completed: the caller completes it.
  void handle(FTSENT& entry, std::vector<Step>& page) {
    const bool isRoot = entry.fts_level == FTS_ROOTLEVEL;
    switch (entry.fts_info) {
      case FTS_D:
        entry.fts_number = 0;
        if (!isRoot) {
          appendEntry(entry, page);
        }
        return;
      case FTS_F:
      case FTS_SL:
      case FTS_SLNONE:
      case FTS_DEFAULT:
        if (!isRoot) {
          appendEntry(entry, page);
        }
        return;
      case FTS_DNR:
        // Handed out in pre-order already; this second visit is settled again, which completes
        // it (fts makes no post-order visit of it), and its issue follows.
        if (!isRoot && entry.fts_statp != nullptr) {
          appendEntry(entry, page);
        }
        page.emplace_back(issueFor(pathOf(entry), entry.fts_errno));
        return;
      case FTS_NS:
        if (isRoot) {
          page.emplace_back(issueFor(pathOf(entry), entry.fts_errno));
        } else {
          // As a directory reader reports a failed lstat: an entry with its errno, left unsettled.
          page.emplace_back(FilesystemEnumerationEntry{pathOf(entry), std::nullopt,
                                                       entry.fts_errno == 0 ? EIO : entry.fts_errno,
                                                       EntrySettlement{}});
        }
        return;
      case FTS_DC:
        page.emplace_back(issueFor(pathOf(entry), cycleErrno(entry)));
        return;
      case FTS_ERR:
        page.emplace_back(issueFor(pathOf(entry), entry.fts_errno));
        return;
      case FTS_DP:
        if (!isRoot) {
          appendCompletion(entry, page);
        }
        return;
      default:  // dot entries, FTS_INIT, FTS_NSOK, whiteouts
        return;
    }
  }

  void appendEntry(FTSENT& entry, std::vector<Step>& page) {
    if (entry.fts_statp == nullptr) {
      page.emplace_back(issueFor(pathOf(entry), entry.fts_errno));
      return;
    }
    std::string path = pathOf(entry);
    const EntrySettlement settlement = settlePolicy_(path, *entry.fts_statp);
    page.emplace_back(FilesystemEnumerationEntry{std::move(path), *entry.fts_statp, std::nullopt, settlement});
    settle(entry, settlement, page);
  }

  void settle(FTSENT& entry, const EntrySettlement& settlement, std::vector<Step>& page) {
    if (entry.fts_info == FTS_D) {
      // The identity of a directory always comes from its own record.
      if (settlement.descend) {
        requireInvariant(settlement.tracksCompletion, "an entry was descended without tracking its completion");
        entry.fts_number = 1;
        return;
      }
      entry.fts_number = -1;
      if (settlement.tracksCompletion) {
        creditParent(entry, 1);
        page.emplace_back(
            FilesystemDirectoryCompletionCandidate{pathOf(entry), HardlinkID::fromStat(*entry.fts_statp), 1});
      }
      fts_set(stream_, &entry, FTS_SKIP);
      return;
    }
    if (settlement.tracksCompletion) {
      creditParent(entry, 1);
      if (settlement.filesystemIdentity) {
        page.emplace_back(FilesystemDirectoryCompletionCandidate{pathOf(entry), *settlement.filesystemIdentity, 1});
      }
    }
  }

  // A walked directory's post-order visit: its final count goes to its parent. Untracked and
  // skipped directories (0, −1) are passed over.
  void appendCompletion(FTSENT& entry, std::vector<Step>& page) {
    const long count = entry.fts_number;
    if (count < 1) {
      return;
    }
    creditParent(entry, count);
    if (entry.fts_statp != nullptr) {
      page.emplace_back(
          FilesystemDirectoryCompletionCandidate{pathOf(entry), HardlinkID::fromStat(*entry.fts_statp), count});
    }
  }

  const std::string rootPath_;
  const EntrySettlePolicy settlePolicy_;
  std::mutex mutex_;
  FTS* stream_;
  std::atomic<bool> isOpen_{true};
};

std::unique_ptr<FastLocalFilesystemEnumerator> FastLocalFilesystemEnumerator::open(
    std::string rootPath, std::shared_ptr<ScanIOBroker> broker, EntrySettlePolicy settlePolicy,
    double readTimeoutSeconds) {
  if (hasEmbeddedNul(rootPath)) {
    return nullptr;
  }
  // fts copies the path into its root entry.
  char* const paths[] = {rootPath.data(), nullptr};
  FTS* stream = fts_open(paths, FTS_PHYSICAL | FTS_NOCHDIR | FTS_XDEV, nullptr);
  if (stream == nullptr) {
    return nullptr;
  }
  auto walk = std::make_shared<Walk>(std::move(rootPath), stream, std::move(settlePolicy));
  return std::unique_ptr<FastLocalFilesystemEnumerator>(new FastLocalFilesystemEnumerator(
      std::move(walk), std::move(broker), std::max(readTimeoutSeconds, ScanIOPolicy::minimumTimeoutSeconds)));
}

FastLocalFilesystemEnumerator::FastLocalFilesystemEnumerator(std::shared_ptr<Walk> walk,
                                                             std::shared_ptr<ScanIOBroker> broker,
                                                             double readTimeoutSeconds)
    : walk_(std::move(walk)), broker_(std::move(broker)), readTimeoutSeconds_(readTimeoutSeconds) {
  page_.reserve(pageCapacity);
}

FastLocalFilesystemEnumerator::~FastLocalFilesystemEnumerator() {
  if (!walk_->isOpen()) {
    return;
  }
  // Repeated until the broker has run it: a refusal (no free permit) is only a delay.
  std::thread([walk = std::move(walk_), broker = std::move(broker_)] {
    using namespace std::chrono_literals;
    while (!broker->perform({}, [walk](const ScanIOControl&) { walk->close(); }).hasValue()) {
      Clock::system().sleepFor(10ms);
    }
  }).detach();
}

OrderedFilesystemEnumerationStep FastLocalFilesystemEnumerator::next(std::stop_token stop) {
  if (nextStep_ < page_.size()) {
    return takeStep();
  }
  if (finished_) {
    return EnumerationFinished{};
  }
  // The spent page goes along so that its capacity is reused.
  page_.clear();
  nextStep_ = 0;
  auto result = broker_->perform(std::move(stop), readTimeoutSeconds_,
                                 [walk = walk_, page = std::move(page_)](const ScanIOControl& control) mutable {
                                   return walk->readPage(control, std::move(page));
                                 });
  page_.clear();
  switch (result.outcome()) {
    case ScanIOOutcome::value:
      page_ = std::move(result).value();
      return takeStep();
    case ScanIOOutcome::timedOut: return EnumerationTimedOut{walk_->rootPath(), true};
    case ScanIOOutcome::cancelled: return EnumerationCancelled{};
    case ScanIOOutcome::workerBudgetExhausted: return EnumerationWorkerBudgetExhausted{};
  }
  return EnumerationCancelled{};
}

void FastLocalFilesystemEnumerator::settleCurrentEntry(std::stop_token, bool, bool, std::optional<HardlinkID>) {}

OrderedFilesystemEnumerationStep FastLocalFilesystemEnumerator::takeStep() {
  requireInvariant(nextStep_ < page_.size(), "handed out a step of an empty page");
  Step step = std::move(page_[nextStep_++]);
  if (std::holds_alternative<EnumerationFinished>(step)) {
    finished_ = true;
  }
  return step;
}

}  // namespace quorrel
