#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootAuthorizationStatus.h"
#include "Quorrel/access/AuthorizedRootStore.h"

namespace quorrel {

// The grants of the folders and volumes the user authorised, as the store last resolved them,
// and the refresh of them that may be running: a newer refresh supersedes an older one, whose
// answer is then dropped. Main queue only.
class AuthorizedRootGrants {
 public:
  using Resolution = AuthorizedRootStore::Resolution;

  explicit AuthorizedRootGrants(std::shared_ptr<AuthorizedRootStore> store);

  const std::vector<AuthorizedRoot>& roots() const { return state_->roots; }
  const std::vector<AuthorizedRootAuthorizationStatus>& statuses() const { return state_->statuses; }
  // Forgets every grant (a build without them).
  void clear();
  void publish(std::vector<AuthorizedRoot> roots, std::vector<AuthorizedRootAuthorizationStatus> statuses);

  // Resolves the store's grants anew, superseding the refresh running now. `apply` gets the
  // resolution unless a newer refresh started or cancel() ran meanwhile; `done` follows either
  // way (at once without a store). A cancellable refresh is stopped by the next one; the other
  // kind runs to its end and is only dropped.
  void performAuthorizedRootRefresh(bool cancellable, std::move_only_function<void(Resolution)> apply,
                                    std::move_only_function<void()> done);
  // Drops the running refresh, for the coordinator's shut-down.
  void cancel();

 private:
  struct State {
    std::vector<AuthorizedRoot> roots;
    std::vector<AuthorizedRootAuthorizationStatus> statuses;
    std::uint64_t generation = 0;
    std::optional<std::stop_source> running;
  };

  const std::shared_ptr<AuthorizedRootStore> store_;
  // Apart, so that the store's answer can find it weakly.
  const std::shared_ptr<State> state_ = std::make_shared<State>();
};

}  // namespace quorrel
