#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/WalkedStep.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/load/ThreadCPUTally.h"

namespace quorrel {

class LocalTreeWalk;
class WalkHandover;
class WalkPage;

// Walks a scan root on a local volume: symbolic links are never followed, the working directory
// is never changed and no other device is entered (DescriptorTreeWalk on one thread,
// ParallelTreeWalk on several).
//
// The walk goes by directory descriptors rather than with fts: fts, when it keeps the working
// directory, hands the kernel the full path of every item, and walking those paths again and
// again costs more than the rest of a scan together.
//
// The walk runs on threads of the blocking-work executor, ahead of the caller, each holding one of
// its permits for its whole life (as many as the walk can use and are free, at least one), and
// hands its steps over in pages through a small bounded queue: the walk and the caller's work on
// the steps overlap. A walk that finished has given every permit back by the time next() yields
// `finished` (unless its threads outlast the read timeout). Because the walk must hear about a
// skipped directory before it reads on, every entry is settled on the walk's thread by the
// caller's EntrySettlePolicy; the entry step carries that decision in `presettled` and
// settleCurrentEntry has nothing left to do.
//
// The whole walk counts as the scan root: when the caller waits for a page and the walk got
// through no item for the read timeout (seen by looks a quarter of it apart), next() yields
// timedOut for the root. The stuck walk keeps its permit until its call returns, then sees that it
// was abandoned and closes up; the walk never reads the caller's clock.
class FastLocalFilesystemEnumerator final : public FilesystemEnumerating {
 public:
  static constexpr double defaultReadTimeoutSeconds = 10.0;
  // Pages each walker may read ahead of the caller: one, since the caller is the slower side and a
  // queued page (its stat records and paths) is memory the scan holds at its peak.
  static constexpr std::size_t queuedPageCapacity = 1;
  // And the most the walkers may queue together, however many they are: each walker that waits for
  // room holds a full page ready to go besides, so a few queued keep the caller busy, and on 15
  // cores a queue of one page a walker held some 0.3 bytes an entry more at the scan's peak.
  static constexpr std::size_t mostQueuedPages = 4;

  // Hands out the steps of `walk`, which was opened but not yet walked. The read timeout is at
  // least a millisecond, timed by `clock`, which must outlive the enumerator.
  explicit FastLocalFilesystemEnumerator(std::shared_ptr<LocalTreeWalk> walk, Clock& clock = Clock::system(),
                                         double readTimeoutSeconds = defaultReadTimeoutSeconds);

  // Opens the walk of `rootPath` on `walkers` threads (openLocalTreeWalk, which blocks in the
  // file system: call it inside a broker call). Nothing for a path no call can take.
  static std::unique_ptr<FastLocalFilesystemEnumerator> open(std::string rootPath, EntrySettlePolicy settlePolicy,
                                                             Clock& clock = Clock::system(),
                                                             double readTimeoutSeconds = defaultReadTimeoutSeconds,
                                                             std::size_t walkers = 1);

  // Abandons the walk and returns at once; the walk closes up on its own thread.
  ~FastLocalFilesystemEnumerator() override;
  FastLocalFilesystemEnumerator(const FastLocalFilesystemEnumerator&) = delete;
  FastLocalFilesystemEnumerator& operator=(const FastLocalFilesystemEnumerator&) = delete;

  // Before the first next(): the walkers' processor time counts in `tally` (none: nowhere).
  void countWalkersIn(std::shared_ptr<ThreadCPUTally> tally) { walkersTally_ = std::move(tally); }

  // Starts the walk on the first call: workerBudgetExhausted when no permit is free
  // (the walk can be asked for again later). `stop` cancels the walk.
  OrderedFilesystemEnumerationStep next(const std::stop_token& stop) override;
  // The next step of the page at hand, when it is an entry with its lstat record or a completion.
  const WalkedStep* nextWalkedStep() override;
  // Entries arrive settled by the policy, and the walk has already moved past them.
  void settleCurrentEntry(const std::stop_token& stop, bool descend, bool tracksCompletion,
                          std::optional<HardlinkID> filesystemIdentity) override;

 private:
  struct AbandonWalk {
    std::shared_ptr<WalkHandover> handover;
    std::shared_ptr<LocalTreeWalk> walk;
    void operator()() const noexcept;
  };
  enum class Wait { page, cancelled, timedOut };

  bool startWalk(const std::stop_token& stop);
  void abandonWalk();
  Wait waitForPage(const std::stop_token& stop);
  Wait takePage(std::unique_ptr<WalkPage> page);
  OrderedFilesystemEnumerationStep takeStep(const std::stop_token& stop);
  void awaitWalkersEnded(const std::stop_token& stop);

  const std::string rootPath_;
  Clock& clock_;
  const Clock::Duration readTimeout_;
  // Shared with the walk's threads, which may outlive the enumerator when one is stuck.
  std::shared_ptr<LocalTreeWalk> walk_;
  std::shared_ptr<WalkHandover> handover_;
  bool started_ = false;
  std::optional<std::stop_callback<AbandonWalk>> abandonOnStop_;
  std::unique_ptr<WalkPage> page_;
  std::size_t nextStep_ = 0;
  WalkedStep walkedStep_;
  // The timer that wakes a wait for a page to look at the walk's progress; its source is
  // requested when it fires.
  std::stop_source timerWake_{std::nostopstate};
  // Requested from the start: a receive given its token takes a queued page or none, at once.
  std::stop_source noWait_;
  DelayedTask timer_;
  bool finished_ = false;
  std::shared_ptr<ThreadCPUTally> walkersTally_;
};

}  // namespace quorrel
