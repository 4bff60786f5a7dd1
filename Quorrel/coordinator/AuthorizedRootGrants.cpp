/*
 * Runs store refreshes under a generation number, so that an answer is applied only while its
 * number is still the current one.
 */
#include "Quorrel/coordinator/AuthorizedRootGrants.h"

#include <utility>

namespace quorrel {

AuthorizedRootGrants::AuthorizedRootGrants(std::shared_ptr<AuthorizedRootStore> store) : store_(std::move(store)) {}

void AuthorizedRootGrants::clear() {
  state_->roots.clear();
  state_->statuses.clear();
}

void AuthorizedRootGrants::publish(std::vector<AuthorizedRoot> roots,
                                   std::vector<AuthorizedRootAuthorizationStatus> statuses) {
  state_->roots = std::move(roots);
  state_->statuses = std::move(statuses);
}

void AuthorizedRootGrants::performAuthorizedRootRefresh(bool cancellable,
                                                        std::move_only_function<void(Resolution)> apply,
                                                        std::move_only_function<void()> done) {
  const std::uint64_t generation = ++state_->generation;
  if (state_->running) {
    state_->running->request_stop();
  }
  // Stays empty for a refresh that is not cancellable; an empty token never reports a stop,
  // leaving the generation check to drop a stale answer.
  std::stop_token stop;
  if (cancellable) {
    stop = state_->running.emplace().get_token();
  }
  if (!store_) {
    done();
    return;
  }
  store_->resolveAll(stop, [weak = std::weak_ptr(state_), generation, stop, apply = std::move(apply),
                            done = std::move(done)](std::optional<Resolution> resolution) mutable {
    const auto state = weak.lock();
    if (state && !stop.stop_requested() && generation == state->generation) {
      if (resolution) {
        apply(std::move(*resolution));
      }
      // Checked again because `apply` may start another refresh: if generation 3 started 4 there,
      // resetting would discard the stop source of 4.
      if (generation == state->generation) {
        state->running.reset();
      }
    }
    done();
  });
}

void AuthorizedRootGrants::cancel() {
  // Also outdates a refresh that has no stop source.
  ++state_->generation;
  if (state_->running) {
    state_->running->request_stop();
    state_->running.reset();
  }
}

}  // namespace quorrel
