/*
 * Keeps the app's folder grants and the scans that depend on them in step. A refresh resolves the
 * stored grants, drops cached volume data and running scans whose grant no longer matches, and
 * only then publishes the new list to grants_. Forgetting or replacing a grant first releases its
 * scans through releaseScans and then goes through the same refresh. Adding or replacing one runs
 * from the folder chooser to the store, then to finishAuthorization, which replies once the
 * refresh reports done.
 */
#include <algorithm>
#include <initializer_list>
#include <map>
#include <set>
#include <utility>

#include "Quorrel/diagnostics/DiagnosticsEventLog.h"
#include "Quorrel/coordinator/AppCoordinator.h"

namespace quorrel {
namespace {

constexpr std::string_view noLongerValidReason = "Folder authorization is no longer valid.";
constexpr std::string_view forgottenGrantReason = "Folder authorization was forgotten.";
constexpr std::string_view replacedGrantReason = "Folder authorization was replaced.";
constexpr std::string_view grantNotSavedMessage = "Quorrel couldn\u2019t save access to that folder. Please try again.";

// The unavailable state is left out on purpose of this test: such a grant keeps its
// duplicate-analysis jobs, while these two states discard them.
bool isInvalidGrant(const AuthorizedRootAuthorizationStatus& status) {
  return status.state == AuthorizedRootResolutionState::needsReauthorization ||
         status.state == AuthorizedRootResolutionState::replaced;
}

}  // namespace

void AppCoordinator::refreshAuthorizedRoots() {
  refreshAuthorizedRoots(true, [] {});
}

void AppCoordinator::refreshAuthorizedRootsAndWait(Done done) {
  refreshAuthorizedRoots(false, std::move(done));
}

void AppCoordinator::refreshAuthorizedRoots(bool cancellable, Done done) {
  if (!requiresAuthorizedRoots()) {
    // Where no grants are needed, done runs before this call returns, so callers must not count on
    // it arriving later.
    grants_.clear();
    done();
    return;
  }
  grants_.performAuthorizedRootRefresh(
      cancellable,
      [weak = weak_from_this()](AuthorizedRootGrants::Resolution resolution) {
        if (const auto self = weak.lock(); self && !self->isShuttingDown_) {
          self->applyAuthorizedRootResolution(std::move(resolution.roots), std::move(resolution.statuses));
        }
      },
      std::move(done));
}

// Runs before the new lists are published, so grants_ still holds the previous ones while scans
// are being released. Both vectors are taken by value because they are handed on to grants_ at the
// end.
void AppCoordinator::applyAuthorizedRootResolution(std::vector<AuthorizedRoot> roots,
                                                   std::vector<AuthorizedRootAuthorizationStatus> statuses) {
  // The map points into roots, so roots must not be changed or moved until the last use of
  // isCurrent.
  std::map<AuthorizedRoot::ID, const AuthorizedRoot*> byID;
  for (const AuthorizedRoot& root : roots) {
    byID.emplace(root.id, &root);
  }
  // Both the ID and the URL must match. If grant A was cached for /Data and now resolves to
  // /Data2, the ID is found but the entry still counts as stale.
  const auto isCurrent = [&](const AuthorizedRoot::ID& id, const std::string& url) {
    const auto root = byID.find(id);
    return root != byID.end() && root->second->url == url;
  };
  for (auto cached = authorizedRootVolumeInfoCache_.begin(); cached != authorizedRootVolumeInfoCache_.end();) {
    if (isCurrent(cached->first, cached->second.rootURL)) {
      ++cached;
    } else {
      // The canonical path goes first because its key is read from the cache entry that the next
      // line destroys.
      canonicalRootPathCache_.erase(cached->second.rootURL);
      cached = authorizedRootVolumeInfoCache_.erase(cached);
    }
  }
  // A runtime whose grant went away or now points elsewhere is released; its viewer stays open.
  std::vector<std::pair<std::string, AuthorizedRoot::ID>> orphaned;
  // Stale roots are collected before any is released, so neither registry is being iterated while
  // releaseScan runs. A root found in both registries is kept once, with the ID from the handle
  // registry, which is searched first.
  for (const auto* registry :
       std::initializer_list<const ViewerRecords::GrantIDs*>{&handleAuthorizedRootIDs_, &viewerRecords_.grantIDs()}) {
    for (const auto& [rootURL, id] : *registry) {
      if (!isCurrent(id, rootURL) && std::ranges::find(orphaned, rootURL, &decltype(orphaned)::value_type::first) ==
                                         orphaned.end()) {
        orphaned.emplace_back(rootURL, id);
      }
    }
  }
  for (const auto& [rootURL, id] : orphaned) {
    const auto status = std::ranges::find(statuses, id, &AuthorizedRootAuthorizationStatus::authorizationID);
    // A grant with no status at all counts as not unavailable.
    const bool unavailable = status != statuses.end() && status->state == AuthorizedRootResolutionState::unavailable;
    releaseScan(rootURL, std::string(noLongerValidReason), true, unavailable);
  }
  for (const AuthorizedRootAuthorizationStatus& status : statuses) {
    if (!isInvalidGrant(status)) {
      continue;
    }
    if (const auto paths = duplicateAuthorizedRootPaths_.find(status.authorizationID);
        paths != duplicateAuthorizedRootPaths_.end()) {
      for (const std::string& path : paths->second) {
        duplicateAnalysis_->discardJobs(path);
      }
    }
    // Goes up once for each invalid grant, even when no paths are recorded for it.
    ++duplicateAuthorizationGeneration_;
  }
  // Has to stay last: the moves empty the vectors that byID and the status lookups above read
  // from.
  grants_.publish(std::move(roots), std::move(statuses));
}

// Stops everything that runs under one grant, duplicate analysis first and then the scans. The
// root URLs are copied out of both registries before the first release, and a root present in both
// is released once.
void AppCoordinator::releaseScans(const AuthorizedRoot::ID& id, const std::string& reason) {
  std::vector<std::string> released;
  for (const auto* registry :
       std::initializer_list<const ViewerRecords::GrantIDs*>{&handleAuthorizedRootIDs_, &viewerRecords_.grantIDs()}) {
    for (const auto& [rootURL, grant] : *registry) {
      if (grant == id && std::ranges::find(released, rootURL) == released.end()) {
        released.push_back(rootURL);
      }
    }
  }
  ++duplicateAuthorizationGeneration_;
  if (const auto paths = duplicateAuthorizedRootPaths_.find(id); paths != duplicateAuthorizedRootPaths_.end()) {
    // The paths are moved to a local set before the entry is erased, since erasing it ends the
    // life of the original.
    const std::set<std::string> rootPaths = std::move(paths->second);
    duplicateAuthorizedRootPaths_.erase(paths);
    for (const std::string& path : rootPaths) {
      duplicateAnalysis_->discardJobs(path);
    }
  }
  for (const std::string& rootURL : released) {
    releaseScan(rootURL, reason, false, false);
  }
}

void AppCoordinator::forgetAuthorizedRoot(const AuthorizedRoot::ID& id) {
  // Scans are released while the grant is still in the store; the refresh afterwards brings the
  // published list up to date.
  releaseScans(id, std::string(forgottenGrantReason));
  if (services_.authorizedRootStore) {
    services_.authorizedRootStore->remove(id);
  }
  refreshAuthorizedRoots();
}

void AppCoordinator::authorizeNewRoot(std::optional<std::string> startingAt, Reply<std::optional<AuthorizedRoot>> reply) {
  if (!requiresAuthorizedRoots() || !services_.authorizedRootStore || !services_.chooseAuthorizedRoot) {
    reply(std::nullopt);
    return;
  }
  const std::uint64_t wait = accessWaitTracker_.begin(AccessWaitKind::authorize);
  // An empty choice means the user backed out. It closes the wait as cancelled and sets no error
  // message, unlike a failure to save.
  const std::optional<std::string> chosen = services_.chooseAuthorizedRoot(startingAt);
  if (!chosen) {
    accessWaitTracker_.finish(wait, AccessWaitOutcome::cancelled);
    reply(std::nullopt);
    return;
  }
  services_.authorizedRootStore->add(*chosen, {}, [weak = weak_from_this(), wait, reply = std::move(reply)](
                                                      std::expected<AuthorizedRoot, FilesystemAccessError> granted) mutable {
    if (const auto self = weak.lock()) {
      self->finishAuthorization(wait, std::move(granted), std::nullopt, std::move(reply));
    }
  });
}

void AppCoordinator::reauthorizeRoot(const AuthorizedRoot::ID& id, std::optional<std::string> startingAt,
                                     Reply<std::optional<AuthorizedRoot>> reply) {
  if (!requiresAuthorizedRoots() || !services_.authorizedRootStore || !services_.chooseAuthorizedRoot) {
    reply(std::nullopt);
    return;
  }
  const std::uint64_t wait = accessWaitTracker_.begin(AccessWaitKind::reauthorize);
  const std::optional<std::string> chosen = services_.chooseAuthorizedRoot(startingAt);
  if (!chosen) {
    accessWaitTracker_.finish(wait, AccessWaitOutcome::cancelled);
    reply(std::nullopt);
    return;
  }
  // The ID is captured as well, so that finishAuthorization knows whose scans to release. They
  // keep running if the store reports an error.
  services_.authorizedRootStore->replace(
      id, *chosen, {},
      [weak = weak_from_this(), wait, id,
       reply = std::move(reply)](std::expected<AuthorizedRoot, FilesystemAccessError> granted) mutable {
        if (const auto self = weak.lock()) {
          self->finishAuthorization(wait, std::move(granted), id, std::move(reply));
        }
      });
}

void AppCoordinator::finishAuthorization(std::uint64_t wait, std::expected<AuthorizedRoot, FilesystemAccessError> granted,
                                         std::optional<AuthorizedRoot::ID> replacing,
                                         Reply<std::optional<AuthorizedRoot>> reply) {
  if (!granted) {
    accessWaitTracker_.finish(wait, AccessWaitOutcome::failed);
    // Only a failed new grant is written to the event log; the message for the user is set in both
    // cases.
    if (!replacing) {
      DiagnosticsEventLog::record(DiagnosticsEvent::rootAuthorizationFailed, DiagnosticsError::of(granted.error()));
    }
    authorizationErrorMessage_ = std::string(grantNotSavedMessage);
    reply(std::nullopt);
    return;
  }
  if (replacing) {
    // Done before the refresh so that the scans end with the replacement reason. Left to the
    // refresh, a changed URL would give the no-longer-valid reason, and an unchanged one would
    // release nothing.
    releaseScans(*replacing, std::string(replacedGrantReason));
  }
  // Uses the refresh that is not cancellable, because the wait and the reply are completed only in
  // its callback.
  refreshAuthorizedRootsAndWait([weak = weak_from_this(), wait, root = std::move(*granted), reply = std::move(reply)]() mutable {
    const auto self = weak.lock();
    if (!self) {
      return;
    }
    self->authorizationErrorMessage_.reset();
    self->accessWaitTracker_.finish(wait, AccessWaitOutcome::selectionMade);
    reply(std::move(root));
  });
}

}  // namespace quorrel
