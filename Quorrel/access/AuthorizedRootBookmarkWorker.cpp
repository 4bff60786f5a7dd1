/*
 * Makes and resolves the bookmarks behind granted folders, running the platform calls through a
 * ScanIOBroker with a time limit and sending the answer to the caller's queue.
 * prepareAuthorization turns one chosen path into a bookmark with its identity and name; resolve
 * takes stored records through resolveRecords and returns updated records, usable roots and
 * statuses. The work functions use a copy of the API and not the worker object. Each successful
 * startAccessing must be matched by one stopAccessing on every way out.
 */
#include "Quorrel/access/AuthorizedRootBookmarkWorker.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>

#include "core/scanner/ScanIOBroker.h"
#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

using ResolutionState = AuthorizedRootResolutionState;

// A record in one of these states is not resolved again and gives no root, though it still appears
// among the plan's records and statuses. Valid and renewed records are checked on each pass.
bool isFinal(ResolutionState state) {
  return state == ResolutionState::needsReauthorization || state == ResolutionState::replaced || state == ResolutionState::unavailable;
}

// A bookmark that could not be made: our own access errors pass unchanged, the platform's
// become `permissionDenied`.
FilesystemAccessError creationFailure(const BookmarkCallError& error) {
  const auto* accessError = std::get_if<FilesystemAccessError>(&error);
  return accessError ? *accessError : FilesystemAccessError::permissionDenied;
}

// A given name wins, even an empty one. Otherwise the last part of the path is used, so
// "/media/usb" shows as "usb", and a path without a last part is shown whole.
std::string shownName(const std::optional<std::string>& displayName, const std::string& url) {
  if (displayName) {
    return *displayName;
  }
  const std::string_view last = lastPathComponent(url);
  return last.empty() ? url : std::string(last);
}

// One record's pass: its new state, and the root it gives when it ends valid or renewed.
std::optional<AuthorizedRoot> resolveRecord(AuthorizedRootRecord& record, const SecurityScopedResourceAPI& api) {
  const auto resolution = api.resolveBookmark(record.bookmark);
  if (!resolution) {
    const auto* accessError = std::get_if<FilesystemAccessError>(&resolution.error());
    // Only the `unavailable` error keeps its own state; other failures ask for a new
    // authorization. Both states are final, so the next pass skips the record.
    const bool isUnavailable = accessError != nullptr && *accessError == FilesystemAccessError::unavailable;
    record.resolutionState = isUnavailable ? ResolutionState::unavailable : ResolutionState::needsReauthorization;
    return std::nullopt;
  }
  const std::string url = standardizePath(resolution->url);
  if (!api.startAccessing(url)) {
    record.resolutionState = ResolutionState::needsReauthorization;
    return std::nullopt;
  }
  // Identity and name are read while access is open, before the stopAccessing below.
  const std::optional<std::string> identity = api.resourceIdentity(url);
  const std::optional<std::string> displayName = api.localizedDisplayName(url);
  // Only two known identities that differ tell of another item; a missing one tells nothing.
  const bool isReplaced = record.resourceIdentity && identity && *identity != *record.resourceIdentity;
  std::optional<std::string> renewedBookmark;
  // A replaced item gets no fresh bookmark, which would tie the grant to the wrong item. With "A"
  // stored and "B" found, a stale record ends as `replaced` and keeps its old bookmark.
  if (resolution->isStale && !isReplaced) {
    auto fresh = api.createBookmark(url);
    if (!fresh) {
      // This early exit needs its own stopAccessing, because it leaves before the common one
      // below.
      api.stopAccessing(url);
      record.resolutionState = ResolutionState::needsReauthorization;
      return std::nullopt;
    }
    renewedBookmark = std::move(*fresh);
  }
  api.stopAccessing(url);

  if (isReplaced) {
    record.resolutionState = ResolutionState::replaced;
    return std::nullopt;
  }
  // A record renewed on an earlier pass returns to `valid` here when its bookmark is no longer
  // stale.
  record.resolutionState = renewedBookmark ? ResolutionState::staleRenewed : ResolutionState::valid;
  if (renewedBookmark) {
    record.bookmark = std::move(*renewedBookmark);
  }
  record.displayName = shownName(displayName, url);
  // The first known identity is kept and later passes compare against it; it is filled in only
  // when the record had none.
  if (!record.resourceIdentity) {
    record.resourceIdentity = identity;
  }
  return AuthorizedRoot(record.id, url, record.displayName, record.resourceIdentity);
}

}  // namespace

AuthorizedRootBookmarkWorker::AuthorizedRootBookmarkWorker(SecurityScopedResourceAPI api, Clock& clock)
    : api_(std::move(api)), clock_(clock) {}

void AuthorizedRootBookmarkWorker::prepareAuthorization(std::string url, std::stop_token stop, Executor& replyQueue,
                                                        PreparationReply reply) const {
  // A broker per call, held by its answer: a stop that cancels the call reaches the broker,
  // which must still exist then.
  const auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(protectedTimeout), clock_);
  broker->performThen(
      std::move(stop),
      [api = api_, url = std::move(url)](const ScanIOControl& control) { return prepare(url, api, control); },
      replyQueue,
      [broker, reply = std::move(reply)](ScanIOResult<AuthorizedRootPreparationResult> result) mutable {
        reply(std::move(result));
      });
}

void AuthorizedRootBookmarkWorker::resolve(std::vector<AuthorizedRootRecord> records, std::stop_token stop,
                                           Executor& replyQueue, ResolutionReply reply) const {
  const auto broker = std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(protectedTimeout), clock_);
  broker->performThen(
      std::move(stop),
      [api = api_, records = std::move(records)](const ScanIOControl& control) mutable {
        // The records are moved out of the closure, so the work can run once; a second run would
        // find an empty list.
        return resolveRecords(std::move(records), api, control);
      },
      replyQueue,
      [broker, reply = std::move(reply)](ScanIOResult<AuthorizedRootResolutionPlan> result) mutable {
        reply(std::move(result));
      });
}

// The control is checked again after the platform calls, since a call may end after the request
// has been stopped. A request that is no longer active gives `unavailable`, and its partial
// results are dropped.
AuthorizedRootPreparationResult AuthorizedRootBookmarkWorker::prepare(const std::string& chosenURL,
                                                                      const SecurityScopedResourceAPI& api,
                                                                      const ScanIOControl& control) {
  const std::string url = standardizePath(chosenURL);
  if (!control.active()) {
    return FilesystemAccessError::unavailable;
  }
  auto bookmark = api.createBookmark(url);
  if (!bookmark) {
    return creationFailure(bookmark.error());
  }
  if (!control.active()) {
    return FilesystemAccessError::unavailable;
  }
  if (!api.startAccessing(url)) {
    return FilesystemAccessError::permissionDenied;
  }
  // Access is open at this point, so giving up here has to close it first, unlike the earlier
  // exits.
  if (!control.active()) {
    api.stopAccessing(url);
    return FilesystemAccessError::unavailable;
  }
  auto identity = api.resourceIdentity(url);
  auto displayName = api.localizedDisplayName(url);
  api.stopAccessing(url);
  if (!control.active()) {
    return FilesystemAccessError::unavailable;
  }
  return AuthorizedRootPreparedAuthorization{url, std::move(*bookmark), std::move(identity), std::move(displayName)};
}

// Works through the records in id order, then lists the statuses by display id and the roots by
// grant id, so the order of the input does not show in the result unless ids repeat.
AuthorizedRootResolutionPlan AuthorizedRootBookmarkWorker::resolveRecords(std::vector<AuthorizedRootRecord> records,
                                                                          const SecurityScopedResourceAPI& api,
                                                                          const ScanIOControl& control) {
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  AuthorizedRootResolutionPlan plan;
  for (AuthorizedRootRecord& record : records) {
    if (!control.active()) {
      // The plan is partial here: it holds the records done so far but no statuses.
      return plan;  // the caller has been answered already
    }
    control.sendHeartbeat();
    if (!isFinal(record.resolutionState)) {
      if (auto root = resolveRecord(record, api)) {
        plan.roots.push_back(std::move(*root));
      }
    }
    // Copied after resolving, so the plan carries the new state, name and bookmark. Final records
    // are added unchanged.
    plan.records.push_back(record);
  }
  for (const AuthorizedRootRecord& record : plan.records) {
    plan.statuses.push_back({record.displayID, record.displayName, record.resolutionState, record.id});
  }
  std::stable_sort(plan.statuses.begin(), plan.statuses.end(),
                   [](const auto& a, const auto& b) { return a.id.bytes < b.id.bytes; });
  std::stable_sort(plan.roots.begin(), plan.roots.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
  return plan;
}

}  // namespace quorrel
