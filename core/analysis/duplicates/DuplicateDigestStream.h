#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/analysis/duplicates/DuplicateDigestWorkers.h"

namespace quorrel {

// Reads handed to a DuplicateDigestWorkers' helpers and caller as the caller queues them, with no
// wait for a whole batch: the caller queues what it will need, then waits for the reads it needs
// next while the helpers go on with the rest, and runs queued reads itself meanwhile. So a slow
// read holds up only the decision that needs it, never the threads. Reads start in the order
// queued. Destruction stops the helpers and waits for the reads they are running, so what the
// reads refer to must outlive the stream.
class DuplicateDigestStream {
 public:
  using Read = std::function<void(const std::function<bool()>& isCancelled)>;

  // The caller's thread asks `isCancelled` before every `pollInterval`-th read it runs and now and
  // then while it waits; once it answers true no further read starts and the running ones are
  // handed a check that answers true (helpers never call `isCancelled` themselves).
  DuplicateDigestStream(const DuplicateDigestWorkers& workers, std::int64_t pollInterval,
                        std::function<bool()> isCancelled);
  ~DuplicateDigestStream();
  DuplicateDigestStream(const DuplicateDigestStream&) = delete;
  DuplicateDigestStream& operator=(const DuplicateDigestStream&) = delete;

  // Queues `read`; answers its ticket, counted from 0 in the order queued.
  std::size_t queue(Read read);
  // Returns once the ticket's read has run, running queued reads on the caller's thread meanwhile;
  // false once the run was cancelled, when that read may never run.
  bool waitFor(std::size_t ticket);

 private:
  struct State;

  static void runHelper(const std::shared_ptr<State>& state, BlockingWorkExecutor::Permit permit);
  bool cancelledNow();

  std::shared_ptr<State> state_;
  std::function<bool()> isCancelled_;
  std::size_t pollInterval_;
  std::size_t readsRun_ = 0;
};

}  // namespace quorrel
