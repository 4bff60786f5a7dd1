#pragma once

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "Quorrel/access/AuthorizedRoot.h"
#include "Quorrel/access/AuthorizedRootAuthorizationStatus.h"
#include "Quorrel/access/AuthorizedRootBookmarkWorker.h"
#include "Quorrel/access/AuthorizedRootRecord.h"
#include "Quorrel/access/FilesystemAccessError.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

struct AuthorizedRootStoreState;

// The folders and volumes the user granted, kept as bookmarks under "quorrel.authorizedRoots.v1"
// of the session's user defaults (a data value holding a JSON array, sorted by id; removed when
// the list is empty). It adds, replaces and forgets grants, records access failures, and turns
// the stored grants into live roots and per-grant statuses.
//
// Used on the main queue only. add, replace and resolveAll hand their bookmark work to the
// worker and answer later on that queue, so other operations may run meanwhile; `revision`, bumped
// by every write those operations make, voids a resolution pass that ran over an outdated list.
// An answer due after the store is gone is dropped.
//
// A stored list that cannot be read counts as no grants, as before; but before a save replaces
// it, the unreadable value is set aside under "quorrel.authorizedRoots.v1.unreadable" and logged,
// so that grants written by a newer version are not lost to an older one.
class AuthorizedRootStore {
 public:
  struct Resolution {
    std::vector<AuthorizedRoot> roots;  // of the grants now usable, by id
    std::vector<AuthorizedRootAuthorizationStatus> statuses;  // of every grant, by display id bytes
    friend bool operator==(const Resolution&, const Resolution&) = default;
  };
  using GrantReply = std::move_only_function<void(std::expected<AuthorizedRoot, FilesystemAccessError>)>;
  using ResolutionReply = std::move_only_function<void(std::optional<Resolution>)>;

  // Answers run on `mainQueue`, which must outlive them.
  AuthorizedRootStore(std::shared_ptr<UserDefaults> defaults, AuthorizedRootBookmarkWorker worker, Executor& mainQueue);
  ~AuthorizedRootStore();
  AuthorizedRootStore(const AuthorizedRootStore&) = delete;
  AuthorizedRootStore& operator=(const AuthorizedRootStore&) = delete;

  // The stored grants sorted by id, the first of each id kept; nothing is written back.
  std::vector<AuthorizedRootRecord> loadRecords() const;
  // Writes `records` sorted by id, duplicates and all. Leaves `revision` alone.
  void saveRecords(std::vector<AuthorizedRootRecord> records);

  // Grants the location at `url`, chosen by the user: its id is "resource:" and the item's
  // identity when known (granting it again replaces the old grant), else "grant:" and a new UUID.
  // Fails with the worker's error, or `unavailable` when the worker gave no answer in time;
  // nothing is stored then.
  void add(std::string url, std::stop_token stop, GrantReply reply);
  // The same in place of the grant `id` (and of any grant with the new id). Fails with
  // `authorizationRequired`, storing nothing, when `id` is no longer stored.
  void replace(AuthorizedRoot::ID id, std::string url, std::stop_token stop, GrantReply reply);
  void remove(const AuthorizedRoot::ID& id);
  // Marks the grant `id` replaced, unavailable, or (for any other error) in need of a new grant.
  void recordAccessFailure(const AuthorizedRoot::ID& id, FilesystemAccessError error);
  // Resolves every stored grant and stores what changed. Answers nothing (an empty optional)
  // when the worker gave no answer or a write happened while it worked.
  void resolveAll(std::stop_token stop, ResolutionReply reply);

  std::uint64_t revision() const;
  // Whether bookmark work handed to the worker has not answered yet; its answer comes on the
  // store's queue, which must therefore outlive it.
  bool hasWorkInFlight() const;

 private:
  std::shared_ptr<AuthorizedRootStoreState> state_;  // answers hold it weakly
};

}  // namespace quorrel
