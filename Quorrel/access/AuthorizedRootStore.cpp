/*
 * Keeps the granted folders as one JSON array in the user defaults and changes it by loading the
 * whole list, editing the copy and saving it back. Adding, replacing and resolving first send
 * their bookmark work to the worker; the answer comes back on the main queue and only then touches
 * the stored list. Because other edits can happen in between, a grant is stored into a freshly
 * loaded list, while a resolution pass is dropped if the revision has moved since it began.
 */
#include "Quorrel/access/AuthorizedRootStore.h"

#include <algorithm>
#include <string_view>
#include <utility>

#include "Quorrel/preferences/AppIdentity.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "platform/fs/FilePath.h"
#include "platform/json/JsonText.h"
#include "platform/log/Logger.h"

namespace quorrel {

// Shared between the store and its pending answers, which hold it weakly, so an answer can tell
// that the store has gone.
struct AuthorizedRootStoreState {
  std::shared_ptr<UserDefaults> defaults;
  AuthorizedRootBookmarkWorker worker;
  Executor& mainQueue;
  std::uint64_t revision = 0;
  std::size_t workInFlight = 0;  // bookmark passes handed to the worker and not answered yet
};

namespace {

using Records = std::vector<AuthorizedRootRecord>;
using GrantState = AuthorizedRootResolutionState;

const Logger& storeLogger() {
  static const Logger logger(std::string(kBundleIdentifier), "AuthorizedRoots");
  return logger;
}

// The records a stored value holds; nothing when it is not a data value holding our JSON array.
std::optional<Records> decodeStoredRecords(const DefaultsValue& value) {
  const DefaultsData* data = value.dataValue();
  if (data == nullptr) {
    return std::nullopt;
  }
  const auto json = parseJson(data->bytes);
  if (!json) {
    return std::nullopt;
  }
  auto records = decodeJsonArray(*json, AuthorizedRootRecord::fromJson);
  return records ? std::optional(std::move(*records)) : std::nullopt;
}

void sortByID(Records& records) {
  std::stable_sort(records.begin(), records.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
}

// Before a save replaces a stored value that cannot be read, keeps it aside: it may hold grants
// that a newer version wrote.
void setAsideUnreadableValue(UserDefaults& defaults) {
  const auto stored = defaults.object(settings::authorizedRootsKey);
  // Nothing stored, or a value that reads well, needs no copy, and an earlier backup then stays as
  // it is.
  if (!stored || decodeStoredRecords(*stored)) {
    return;
  }
  defaults.set(settings::authorizedRootsUnreadableBackupKey, *stored);
  storeLogger().error("the stored authorised roots could not be read; kept them under {} before replacing them",
                      logPublic(settings::authorizedRootsUnreadableBackupKey));
}

Records load(const UserDefaults& defaults) {
  const auto stored = defaults.object(settings::authorizedRootsKey);
  std::optional<Records> records = stored ? decodeStoredRecords(*stored) : std::nullopt;
  if (!records) {
    return {};
  }
  // The sort must come first, since unique drops only neighbouring duplicates; being stable, it
  // keeps the earliest stored of each id. Stored as b, a1, a2 (both a's with one id), the list
  // becomes a1, a2, b and then a1, b.
  sortByID(*records);
  const auto duplicates =
      std::ranges::unique(*records, [](const auto& a, const auto& b) { return a.id == b.id; });
  records->erase(duplicates.begin(), duplicates.end());
  // The explicit move is needed because the list sits inside the optional and would be copied
  // otherwise.
  return std::move(*records);
}

void save(UserDefaults& defaults, Records records) {
  // Has to run before both the removal and the write below, as either one destroys the old value.
  setAsideUnreadableValue(defaults);
  if (records.empty()) {
    defaults.remove(settings::authorizedRootsKey);
    return;
  }
  sortByID(records);
  nlohmann::json array = nlohmann::json::array();
  for (const AuthorizedRootRecord& record : records) {
    array.push_back(record.toJson());
  }
  defaults.set(settings::authorizedRootsKey, DefaultsData{jsonText(array)});
}

AuthorizedRoot::ID newGrantID(const std::optional<std::string>& resourceIdentity) {
  // An empty identity counts as none: otherwise all such grants would share the id "resource:" and
  // push each other out.
  if (resourceIdentity && !resourceIdentity->empty()) {
    return {"resource:" + *resourceIdentity};
  }
  return {"grant:" + Uuid::random().text()};
}

std::string grantDisplayName(const AuthorizedRootPreparedAuthorization& prepared) {
  if (prepared.displayName) {
    return *prepared.displayName;
  }
  const std::string_view last = lastPathComponent(prepared.url);
  // A path without a last component is shown as the whole location, so the name is not left blank
  // for it.
  return last.empty() ? prepared.url : std::string(last);
}

// Stores a prepared grant in place of the grants with its id and, when given, `replacedID`.
std::expected<AuthorizedRoot, FilesystemAccessError> storeGrant(AuthorizedRootStoreState& state,
                                                                const AuthorizedRootPreparedAuthorization& prepared,
                                                                const std::optional<AuthorizedRoot::ID>& replacedID) {
  // Loaded now rather than when the preparation began, so edits made in the meantime are kept.
  Records records = load(*state.defaults);
  if (replacedID && std::ranges::none_of(records, [&](const auto& record) { return record.id == *replacedID; })) {
    return std::unexpected(FilesystemAccessError::authorizationRequired);
  }
  const AuthorizedRoot root(newGrantID(prepared.resourceIdentity), prepared.url, grantDisplayName(prepared),
                            prepared.resourceIdentity);
  // With no `replacedID` the second comparison is false for every record. Replacing "grant:1" by a
  // folder of identity 7 drops both "grant:1" and any old "resource:7", then adds a single
  // "resource:7".
  std::erase_if(records, [&](const auto& record) { return record.id == root.id || record.id == replacedID; });
  // The new grant starts as valid under a fresh display id, even when it takes over the id of an
  // old one.
  records.push_back(
      {root.id, root.displayName, root.resourceIdentity, prepared.bookmark, GrantState::valid, Uuid::random()});
  save(*state.defaults, std::move(records));
  // Voids any resolution pass under way, which still works on the list without this grant.
  ++state.revision;
  return root;
}

// Prepares `url` off the main queue, then stores it as above.
void prepareAndStore(const std::shared_ptr<AuthorizedRootStoreState>& state, std::string url,
                     std::optional<AuthorizedRoot::ID> replacedID, std::stop_token stop,
                     AuthorizedRootStore::GrantReply reply) {
  ++state->workInFlight;
  state->worker.prepareAuthorization(
      std::move(url), std::move(stop), state->mainQueue,
      [weakState = std::weak_ptr(state), replacedID = std::move(replacedID),
       reply = std::move(reply)](ScanIOResult<AuthorizedRootPreparationResult> result) mutable {
        // The strong reference also keeps the state alive during the reply, which may itself
        // destroy the store.
        const auto liveState = weakState.lock();
        if (!liveState) {
          return;
        }
        // Counted down before any reply runs, so a reply that asks hasWorkInFlight no longer sees
        // its own work.
        --liveState->workInFlight;
        // A timeout, a cancellation and a lack of workers all end here as `unavailable`; the
        // worker's own errors pass through unchanged below.
        if (!result.hasValue()) {
          reply(std::unexpected(FilesystemAccessError::unavailable));
          return;
        }
        if (const auto* error = std::get_if<FilesystemAccessError>(&result.value())) {
          reply(std::unexpected(*error));
          return;
        }
        reply(storeGrant(*liveState, std::get<AuthorizedRootPreparedAuthorization>(result.value()), replacedID));
      });
}

}  // namespace

AuthorizedRootStore::AuthorizedRootStore(std::shared_ptr<UserDefaults> defaults, AuthorizedRootBookmarkWorker worker,
                                         Executor& mainQueue)
    : state_(std::make_shared<AuthorizedRootStoreState>(AuthorizedRootStoreState{std::move(defaults), std::move(worker), mainQueue})) {}

AuthorizedRootStore::~AuthorizedRootStore() = default;

std::vector<AuthorizedRootRecord> AuthorizedRootStore::loadRecords() const { return load(*state_->defaults); }

void AuthorizedRootStore::saveRecords(std::vector<AuthorizedRootRecord> records) {
  save(*state_->defaults, std::move(records));
}

void AuthorizedRootStore::add(std::string url, std::stop_token stop, GrantReply reply) {
  prepareAndStore(state_, std::move(url), std::nullopt, std::move(stop), std::move(reply));
}

void AuthorizedRootStore::replace(AuthorizedRoot::ID id, std::string url, std::stop_token stop, GrantReply reply) {
  prepareAndStore(state_, std::move(url), std::move(id), std::move(stop), std::move(reply));
}

void AuthorizedRootStore::remove(const AuthorizedRoot::ID& id) {
  Records records = load(*state_->defaults);
  // An unknown id writes nothing and leaves the revision alone, so a pass under way stays good.
  if (std::erase_if(records, [&](const auto& record) { return record.id == id; }) == 0) {
    return;
  }
  save(*state_->defaults, std::move(records));
  ++state_->revision;
}

void AuthorizedRootStore::recordAccessFailure(const AuthorizedRoot::ID& id, FilesystemAccessError error) {
  Records records = load(*state_->defaults);
  const auto record = std::ranges::find_if(records, [&](const auto& candidate) { return candidate.id == id; });
  if (record == records.end()) {
    return;
  }
  switch (error) {
    case FilesystemAccessError::rootReplaced: record->resolutionState = GrantState::replaced; break;
    case FilesystemAccessError::unavailable: record->resolutionState = GrantState::unavailable; break;
    // Takes in authorizationRequired, needsReauthorization and permissionDenied: for each of them
    // the user has to grant the location again.
    default: record->resolutionState = GrantState::needsReauthorization; break;
  }
  save(*state_->defaults, std::move(records));
  ++state_->revision;
}

void AuthorizedRootStore::resolveAll(std::stop_token stop, ResolutionReply reply) {
  // The worker gets a copy and the answer keeps another, to tell later whether the pass changed
  // anything.
  Records loaded = load(*state_->defaults);
  // Started at revision 4, a pass whose answer finds 5, say after a remove, replies with nothing
  // and saves nothing.
  const std::uint64_t startRevision = state_->revision;
  ++state_->workInFlight;
  state_->worker.resolve(
      loaded, std::move(stop), state_->mainQueue,
      [weakState = std::weak_ptr(state_), loaded, startRevision,
       reply = std::move(reply)](ScanIOResult<AuthorizedRootResolutionPlan> result) mutable {
        const auto state = weakState.lock();
        if (!state) {
          return;
        }
        --state->workInFlight;
        // A write during the pass means it worked on an outdated list: drop all of it.
        if (!result.hasValue() || state->revision != startRevision) {
          reply(std::nullopt);
          return;
        }
        AuthorizedRootResolutionPlan plan = std::move(result).value();
        // An unchanged list is not written, so the revision stays put and another pass running at
        // the same time is not voided. When two overlap and the first one saves, the second is
        // dropped.
        if (plan.records != loaded) {
          save(*state->defaults, std::move(plan.records));
          ++state->revision;
        }
        // Only the plan's records may have been moved away above; its roots and statuses are still
        // whole.
        reply(Resolution{std::move(plan.roots), std::move(plan.statuses)});
      });
}

std::uint64_t AuthorizedRootStore::revision() const { return state_->revision; }

bool AuthorizedRootStore::hasWorkInFlight() const { return state_->workInFlight > 0; }

}  // namespace quorrel
