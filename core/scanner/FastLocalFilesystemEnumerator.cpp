#include "core/scanner/FastLocalFilesystemEnumerator.h"

#include <algorithm>
#include <chrono>
#include <utility>
#include <vector>

#include "core/scanner/LocalTreeWalk.h"
#include "core/scanner/ScanIOPolicy.h"
#include "core/scanner/WalkPage.h"
#include "core/scanner/WalkHandover.h"
#include "core/scanner/WalkProgress.h"
#include "platform/dispatch/BatchScheduling.h"
#include "platform/dispatch/BlockingWorkExecutor.h"
#include "platform/heap/ThreadCacheSuspension.h"

namespace quorrel {

void FastLocalFilesystemEnumerator::AbandonWalk::operator()() const noexcept {
  handover->abandon();
  walk->abandon();
}

std::unique_ptr<FastLocalFilesystemEnumerator> FastLocalFilesystemEnumerator::open(std::string rootPath,
                                                                                   EntrySettlePolicy settlePolicy,
                                                                                   Clock& clock,
                                                                                   double readTimeoutSeconds,
                                                                                   std::size_t walkers) {
  std::shared_ptr<LocalTreeWalk> walk = openLocalTreeWalk(std::move(rootPath), std::move(settlePolicy), walkers);
  if (!walk) {
    return nullptr;
  }
  return std::make_unique<FastLocalFilesystemEnumerator>(std::move(walk), clock, readTimeoutSeconds);
}

FastLocalFilesystemEnumerator::FastLocalFilesystemEnumerator(std::shared_ptr<LocalTreeWalk> walk, Clock& clock,
                                                             double readTimeoutSeconds)
    : rootPath_(walk->rootPath()),
      clock_(clock),
      readTimeout_(std::chrono::duration_cast<Clock::Duration>(std::chrono::duration<double>(
          std::max(readTimeoutSeconds, ScanIOPolicy::minimumTimeoutSeconds)))),
      walk_(std::move(walk)),
      handover_(std::make_shared<WalkHandover>(
          walk_->mostWalkers(), std::min(queuedPageCapacity * walk_->mostWalkers(), mostQueuedPages))) {
  noWait_.request_stop();
}

FastLocalFilesystemEnumerator::~FastLocalFilesystemEnumerator() {
  abandonOnStop_.reset();
  abandonWalk();
  timer_.tryCancel();
}

void FastLocalFilesystemEnumerator::abandonWalk() { AbandonWalk{handover_, walk_}(); }

OrderedFilesystemEnumerationStep FastLocalFilesystemEnumerator::next(const std::stop_token& stop) {
  if (page_ && nextStep_ < page_->size()) {
    return takeStep(stop);
  }
  if (finished_) {
    return EnumerationFinished{};
  }
  if (stop.stop_requested()) {
    abandonWalk();
    return EnumerationCancelled{};
  }
  if (!started_ && !startWalk(stop)) {
    return EnumerationWorkerBudgetExhausted{};
  }
  if (page_) {
    handover_->returnSparePage(std::move(page_));
  }
  switch (waitForPage(stop)) {
    case Wait::page: return takeStep(stop);
    case Wait::cancelled: break;
    case Wait::timedOut: abandonWalk(); return EnumerationTimedOut{rootPath_, true};
  }
  abandonWalk();
  return EnumerationCancelled{};
}

const WalkedStep* FastLocalFilesystemEnumerator::nextWalkedStep() {
  if (!page_ || nextStep_ >= page_->size() || !page_->readStep(nextStep_, walkedStep_)) {
    return nullptr;
  }
  nextStep_ += 1;
  return &walkedStep_;
}

void FastLocalFilesystemEnumerator::settleCurrentEntry(const std::stop_token&, bool, bool, std::optional<HardlinkID>) {}

bool FastLocalFilesystemEnumerator::startWalk(const std::stop_token& stop) {
  BlockingWorkExecutor& executor = BlockingWorkExecutor::shared();
  std::vector<BlockingWorkExecutor::Permit> permits;
  while (permits.size() < walk_->mostWalkers()) {
    std::optional<BlockingWorkExecutor::Permit> permit = executor.tryAcquire();
    if (!permit) {
      break;
    }
    permits.push_back(std::move(*permit));
  }
  if (permits.empty()) {
    return false;
  }
  started_ = true;
  handover_->walkersPosted(permits.size());
  // A walker's descriptors close when run returns, before its permit goes back.
  for (BlockingWorkExecutor::Permit& permit : permits) {
    executor.post(std::move(permit), [handover = handover_, walk = walk_,
                                      tally = walkersTally_](BlockingWorkExecutor::Permit held) {
      {
        const ThreadCacheSuspension uncached;  // a cache would hold blocks taken ahead through the scan
        const BatchScheduling batch;  // walkers and the producer wake one another at every page
        const ThreadCPUTally::Scope counted(tally.get());
        walk->run(*handover);
      }
      held.release();
      handover->walkerEnded();
    });
  }
  abandonOnStop_.emplace(stop, AbandonWalk{handover_, walk_});
  return true;
}

// Waits until a page arrives, `stop` is requested, or the walk got through no item for the read
// timeout. The walk counts its items without a clock; the wait looks at the count at least every
// quarter of the timeout and takes a change as progress made at that look, so a stuck walk times
// out between the timeout and a quarter more after its last item. One timer serves many waits:
// looks only move later, so a timer armed for an earlier wait fires early, if at all, and the wait
// then looks again and re-arms it.
FastLocalFilesystemEnumerator::Wait FastLocalFilesystemEnumerator::waitForPage(const std::stop_token& stop) {
  // A page the walk queued already is taken without a wait, so without the clock's readings and
  // the timer a wait needs: the walkers run ahead of the caller, and mostly have one queued.
  if (std::optional<std::unique_ptr<WalkPage>> page = handover_->pages.receive(noWait_.get_token())) {
    return takePage(std::move(*page));
  }
  const WalkProgress& progress = handover_->progress;
  std::uint64_t itemsSeen = progress.itemsNoted();
  Clock::TimePoint lastProgress = clock_.now();
  for (;;) {
    const Clock::TimePoint now = clock_.now();
    if (const std::uint64_t items = progress.itemsNoted(); items != itemsSeen) {
      itemsSeen = items;
      lastProgress = now;
    }
    const Clock::TimePoint deadline = lastProgress + readTimeout_;
    if (now >= deadline) {
      return Wait::timedOut;
    }
    if (!timerWake_.stop_possible() || timerWake_.stop_requested()) {
      timerWake_ = std::stop_source();
      timer_ = clock_.schedule(std::min(deadline, now + readTimeout_ / 4),
                               [wake = timerWake_]() mutable { wake.request_stop(); });
    }
    const std::stop_callback wakeOnStop(stop, [wake = timerWake_]() mutable { wake.request_stop(); });
    std::optional<std::unique_ptr<WalkPage>> page = handover_->pages.receive(timerWake_.get_token());
    if (page) {
      return takePage(std::move(*page));
    }
    if (stop.stop_requested() || handover_->pages.isCancelled()) {
      return Wait::cancelled;
    }
  }
}

FastLocalFilesystemEnumerator::Wait FastLocalFilesystemEnumerator::takePage(std::unique_ptr<WalkPage> page) {
  page_ = std::move(page);
  nextStep_ = 0;
  walkedStep_.folderIdentity.page += 1;  // numbers the pages, from 1
  return Wait::page;
}

OrderedFilesystemEnumerationStep FastLocalFilesystemEnumerator::takeStep(const std::stop_token& stop) {
  OrderedFilesystemEnumerationStep step = page_->step(nextStep_++);
  if (std::holds_alternative<EnumerationFinished>(step)) {
    finished_ = true;
    awaitWalkersEnded(stop);
  }
  return step;
}

// Walkers that had nothing left to walk may not even have started on a busy machine, yet each
// holds its permit from the moment it was posted: a scan that ended with them still out would
// leave the work it starts next (the scan's last check, the next scan) short of permits. They
// only close up now, but the read timeout bounds the wait all the same.
void FastLocalFilesystemEnumerator::awaitWalkersEnded(const std::stop_token& stop) {
  std::stop_source giveUp;
  DelayedTask deadline = clock_.scheduleAfter(readTimeout_, [giveUp]() mutable { giveUp.request_stop(); });
  const std::stop_callback giveUpOnStop(stop, [giveUp]() mutable { giveUp.request_stop(); });
  handover_->awaitWalkersEnded(giveUp.get_token());
  deadline.tryCancel();
}

}  // namespace quorrel
