#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>
#include <variant>
#include <vector>

#include "Quorrel/viewer/model/ViewerTask.h"

namespace quorrel {

// Decides, for one kind of derived result of a viewer, which request runs: at most one entry is
// active (its work runs in one background task) and one waits (the newest; an older waiter is
// dropped unrun); a request whose key equals the last requested key is a duplicate; a result
// counts only while its key is still the active key. It starts no work: its callers launch the
// work of a `start`, attach its task, and report back on the main queue:
//   - on `start` (from submit or complete) launch the entry's work and attachTask at once;
//   - when the work ends: if !isActive(key) drop the outcome; else, to publish, recordCompletion,
//     publish, then complete(key, true); otherwise complete(key, false);
//   - call cancel() whenever the inputs of the kind became invalid.
// Main queue only; no lock. Destroying it does not cancel a running task.
template <class Key, class Request>
class LatestBackgroundPipeline {
 public:
  struct Entry {
    Key key;
    Request request;
  };

  struct Start {
    Entry entry;
  };
  struct Queued {
    bool preemptedActive = false;  // this submission asked the running task to stop
  };
  struct Duplicate {};
  using Submission = std::variant<Start, Queued, Duplicate>;

  struct Stale {};
  struct Finished {};
  using Completion = std::variant<Start, Stale, Finished>;

  using PreemptionTest = std::function<bool(const Entry& active)>;

  // `shouldPreemptActive` is asked only when the new entry has to wait behind an active one.
  Submission submit(Key key, Request request, bool replaceActive, const PreemptionTest& shouldPreemptActive = {}) {
    if (requestedKey_ && *requestedKey_ == key) {
      return Duplicate{};
    }
    requestedKey_ = key;
    Entry entry{std::move(key), std::move(request)};
    if (!active_) {
      active_ = entry;
      return Start{std::move(entry)};
    }
    if (replaceActive) {
      if (task_) {
        task_->cancel();  // the handle stays until the new entry's task replaces it
      }
      pending_.reset();
      active_ = entry;
      activeEnded();
      return Start{std::move(entry)};
    }
    pending_ = std::move(entry);
    const bool preempt = shouldPreemptActive && shouldPreemptActive(*active_);
    if (preempt && task_) {
      task_->cancel();
    }
    return Queued{preempt};
  }

  void attachTask(ViewerTask task, const Key& key) {
    if (isActive(key)) {
      task_ = std::move(task);
    } else {
      task.cancel();
    }
  }

  bool isActive(const Key& key) const { return active_ && active_->key == key; }

  void recordCompletion(const Key& key) {
    if (isActive(key)) {
      ++completedCount_;
    }
  }

  Completion complete(const Key& key, bool resultPublished) {
    if (!isActive(key)) {
      return Stale{};
    }
    task_.reset();
    active_.reset();
    activeEnded();
    if (!pending_) {
      return Finished{};
    }
    Entry next = std::move(*pending_);
    pending_.reset();
    if (resultPublished && next.key == key) {
      return Finished{};  // the caller has just published this very key
    }
    active_ = next;
    return Start{std::move(next)};
  }

  // Stops the running task and drops both entries; with `resetRequestedKey` false the last
  // requested key stays, so that submitting it again is still a duplicate.
  void cancel(bool resetRequestedKey = true) {
    if (task_) {
      task_->cancel();
    }
    task_.reset();
    active_.reset();
    pending_.reset();
    if (resetRequestedKey) {
      requestedKey_.reset();
    }
    activeEnded();
  }

  // Calls `ended` once the entry active now ends (completed, replaced or cancelled), at once when
  // none is active. Called inside complete() or cancel(): it must not submit to this pipeline.
  void whenActiveEnds(std::function<void()> ended) {
    if (!active_) {
      ended();
      return;
    }
    activeEndWaiters_.push_back(std::move(ended));
  }

  // The next submission of the last requested key is no duplicate (a retry of the same request).
  void forgetRequestedKey() { requestedKey_.reset(); }

  const std::optional<Key>& requestedKey() const { return requestedKey_; }
  const std::optional<Entry>& active() const { return active_; }
  const std::optional<Entry>& pending() const { return pending_; }
  const std::optional<ViewerTask>& task() const { return task_; }
  std::int64_t completedCount() const { return completedCount_; }

 private:
  std::optional<Key> requestedKey_;
  std::optional<Entry> active_;
  std::optional<Entry> pending_;
  std::optional<ViewerTask> task_;
  std::int64_t completedCount_ = 0;
  std::vector<std::function<void()>> activeEndWaiters_;

  void activeEnded() {
    std::vector<std::function<void()>> waiters = std::move(activeEndWaiters_);
    activeEndWaiters_.clear();
    for (std::function<void()>& waiter : waiters) {
      waiter();
    }
  }
};

}  // namespace quorrel
