#include "core/scanner/FastLocalFilesystemEnumerator.h"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>
#include <vector>

#include "core/scanner/DescriptorTreeWalk.h"
#include "core/scanner/ScanIOPolicy.h"
#include "core/scanner/WalkPage.h"
#include "core/scanner/WalkProgress.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/dispatch/BoundedChannel.h"

namespace quorrel {

// What the enumerator and its walk's thread share: the queue of filled pages, the spent pages the
// walk fills again, and the walk's progress.
class FastLocalFilesystemEnumerator::Handover {
 public:
  explicit Handover(Clock& clock) : progress(clock) {}

  std::unique_ptr<WalkPage> takeSparePage() {
    const std::lock_guard lock(mutex_);
    if (spare_.empty()) {
      return std::make_unique<WalkPage>();
    }
    std::unique_ptr<WalkPage> page = std::move(spare_.back());
    spare_.pop_back();
    return page;
  }

  void returnSparePage(std::unique_ptr<WalkPage> page) {
    const std::lock_guard lock(mutex_);
    spare_.push_back(std::move(page));
  }

  // Stops the walk at its next item, or at once when it waits for room in the queue.
  void abandon() {
    progress.abandon();
    pages.cancel();
  }

  WalkProgress progress;
  BoundedChannel<std::unique_ptr<WalkPage>> pages{queuedPageCapacity};

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<WalkPage>> spare_;
};

void FastLocalFilesystemEnumerator::runWalk(Handover& handover, std::unique_ptr<DescriptorTreeWalk> walk) {
  for (;;) {
    std::unique_ptr<WalkPage> page = handover.takeSparePage();
    walk->fill(*page, handover.progress);
    if (handover.progress.isAbandoned()) {
      break;
    }
    const bool isLast = page->endsWalk();
    if (!handover.pages.send(std::move(page)) || isLast) {
      break;
    }
  }
}

void FastLocalFilesystemEnumerator::AbandonWalk::operator()() const noexcept { handover->abandon(); }

std::unique_ptr<FastLocalFilesystemEnumerator> FastLocalFilesystemEnumerator::open(std::string rootPath,
                                                                                   EntrySettlePolicy settlePolicy,
                                                                                   Clock& clock,
                                                                                   double readTimeoutSeconds) {
  std::unique_ptr<DescriptorTreeWalk> walk = DescriptorTreeWalk::open(std::move(rootPath), std::move(settlePolicy));
  if (!walk) {
    return nullptr;
  }
  return std::make_unique<FastLocalFilesystemEnumerator>(std::move(walk), clock, readTimeoutSeconds);
}

FastLocalFilesystemEnumerator::FastLocalFilesystemEnumerator(std::unique_ptr<DescriptorTreeWalk> walk, Clock& clock,
                                                             double readTimeoutSeconds)
    : rootPath_(walk->rootPath()),
      clock_(clock),
      readTimeout_(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(
          std::max(readTimeoutSeconds, ScanIOPolicy::minimumTimeoutSeconds)))),
      handover_(std::make_shared<Handover>(clock)),
      walk_(std::move(walk)) {}

FastLocalFilesystemEnumerator::~FastLocalFilesystemEnumerator() {
  abandonOnStop_.reset();
  handover_->abandon();
  timer_.tryCancel();
}

OrderedFilesystemEnumerationStep FastLocalFilesystemEnumerator::next(std::stop_token stop) {
  if (page_ && nextStep_ < page_->size()) {
    return takeStep();
  }
  if (finished_) {
    return EnumerationFinished{};
  }
  if (stop.stop_requested()) {
    handover_->abandon();
    return EnumerationCancelled{};
  }
  if (walk_ && !startWalk(stop)) {
    return EnumerationWorkerBudgetExhausted{};
  }
  if (page_) {
    handover_->returnSparePage(std::move(page_));
  }
  switch (waitForPage(stop)) {
    case Wait::page: return takeStep();
    case Wait::cancelled: break;
    case Wait::timedOut: handover_->abandon(); return EnumerationTimedOut{rootPath_, true};
  }
  handover_->abandon();
  return EnumerationCancelled{};
}

void FastLocalFilesystemEnumerator::settleCurrentEntry(std::stop_token, bool, bool, std::optional<HardlinkID>) {}

bool FastLocalFilesystemEnumerator::startWalk(const std::stop_token& stop) {
  BlockingWorkExecutor& executor = BlockingWorkExecutor::shared();
  std::optional<BlockingWorkExecutor::Permit> permit = executor.tryAcquire();
  if (!permit) {
    return false;
  }
  // The walk's descriptors close when runWalk returns, before its permit goes back.
  executor.post(std::move(*permit),
                [handover = handover_, walk = std::move(walk_)](BlockingWorkExecutor::Permit) mutable {
                  runWalk(*handover, std::move(walk));
                });
  abandonOnStop_.emplace(stop, AbandonWalk{handover_});
  return true;
}

// Waits until a page arrives, `stop` is requested, or the read timeout has passed both since the
// wait began and since the walk last got through an item. The walk reads the clock only while
// this wait watches it. One timer serves many waits: deadlines only move later, so a timer armed
// for an earlier wait fires early, if at all, and the wait then looks again and re-arms it.
FastLocalFilesystemEnumerator::Wait FastLocalFilesystemEnumerator::waitForPage(const std::stop_token& stop) {
  WalkProgress& progress = handover_->progress;
  const Clock::TimePoint waitStart = clock_.now();
  progress.startWatching();
  for (;;) {
    const Clock::TimePoint deadline = progress.lastProgressSince(waitStart) + readTimeout_;
    if (clock_.now() >= deadline) {
      return Wait::timedOut;
    }
    if (!timerWake_.stop_possible() || timerWake_.stop_requested()) {
      timerWake_ = std::stop_source();
      timer_ = clock_.schedule(deadline, [wake = timerWake_]() mutable { wake.request_stop(); });
    }
    const std::stop_callback wakeOnStop(stop, [wake = timerWake_]() mutable { wake.request_stop(); });
    std::optional<std::unique_ptr<WalkPage>> page = handover_->pages.receive(timerWake_.get_token());
    if (page) {
      progress.stopWatching();
      page_ = std::move(*page);
      nextStep_ = 0;
      return Wait::page;
    }
    if (stop.stop_requested() || handover_->pages.isCancelled()) {
      return Wait::cancelled;
    }
  }
}

OrderedFilesystemEnumerationStep FastLocalFilesystemEnumerator::takeStep() {
  OrderedFilesystemEnumerationStep step = page_->step(nextStep_++);
  if (std::holds_alternative<EnumerationFinished>(step)) {
    finished_ = true;
  }
  return step;
}

}  // namespace quorrel
