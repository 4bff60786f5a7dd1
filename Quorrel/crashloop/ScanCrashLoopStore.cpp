/*
 * Splits the store into two halves: State, changed on the main queue, and DiskSide, used only by
 * tasks on the serial queue once the constructor has set it up. A typical operation checks that
 * the load has answered, changes the persisted state in memory, encodes it, posts the document for
 * writing and returns a view. Load results and write failures travel back as tasks on the main
 * queue that reach State through a weak pointer. Once writesAreAvailable turns false, persist()
 * hands nothing more to the disk.
 */
#include "Quorrel/crashloop/ScanCrashLoopStore.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "Quorrel/crashloop/ScanCrashLoopHistory.h"
#include "Quorrel/crashloop/ScanCrashLoopPersistedState.h"
#include "Quorrel/crashloop/ScanCrashLoopStateFile.h"
#include "Quorrel/crashloop/ScanCrashLoopTextCleaning.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"
#include "platform/paths/ProductDirectory.h"

namespace quorrel {
namespace {

using CrashLoopIssue = ScanCrashLoopAvailabilityIssue;

}  // namespace

// What the store's queue owns: the file, and whether a write failed there (later documents are
// then dropped, so nothing newer lands after a failure).
struct ScanCrashLoopStore::DiskSide {
  std::optional<ScanCrashLoopStateFile> file;
  bool writeFailed = false;
};

// The main-queue half of the store. It is shared so that tasks can hold it weakly and do nothing
// when the store has gone before they run.
struct ScanCrashLoopStore::State : std::enable_shared_from_this<State> {
  ScanCrashLoopConfiguration configuration;
  Executor* mainQueue = nullptr;
  std::shared_ptr<SerialQueue> queue = std::make_shared<SerialQueue>(std::string(kQueueLabel));
  std::shared_ptr<DiskSide> disk = std::make_shared<DiskSide>();

  ScanCrashLoopPersistedState persisted;
  bool loadStarted = false;
  bool loaded = false;
  std::vector<Task> whenLoaded;
  // Goes from true to false at most once. An issue alone does not imply false: beginAttempt()
  // reports capacityExceeded while writing goes on.
  bool writesAreAvailable = true;
  std::optional<CrashLoopIssue> availabilityIssue;
  std::function<void()> changed;

  // Copies the incidents, so a view already handed out does not change with later operations.
  ScanCrashLoopStoreView view() const { return {persisted.incidents, availabilityIssue}; }

  void requireLoaded() const {
    requireInvariant(loaded, "a crash-loop store operation ran before its load answered");
  }

  void becomeReadOnly(CrashLoopIssue issue) {
    availabilityIssue = issue;
    writesAreAvailable = false;
  }

  // Three cases: an error makes the store read-only with an empty history, a missing file keeps
  // the empty state but leaves it writable, and a found state replaces the empty one.
  void applyLoad(ScanCrashLoopStateFile::ReadOutcome outcome) {
    loaded = true;
    if (!outcome) {
      becomeReadOnly(outcome.error());
    } else if (*outcome) {
      persisted = std::move(**outcome);
    }
    // `loaded` is already true here, so a waiting task may run store operations or call load()
    // again. The list is emptied first, so each task runs once.
    for (Task& task : std::exchange(whenLoaded, {})) {
      task();
    }
  }

  // Encodes the state here and hands the document to the queue. The write is taken to succeed,
  // as it nearly always does: a failure comes back later and makes the store read-only.
  void persist() {
    if (!writesAreAvailable) {
      return;
    }
    // Encoding may drop the oldest incidents from `persisted` itself. Operations therefore take
    // their view after persist(), so that it matches the document being written.
    auto document = ScanCrashLoopStateFile::encode(persisted, configuration);
    if (!document) {
      becomeReadOnly(document.error());
      return;
    }
    // With writes still available, this issue can only come from an attempt that beginAttempt()
    // refused. The next document that encodes clears it, for instance when finishAttempt() frees a
    // place.
    if (availabilityIssue == CrashLoopIssue::capacityExceeded) {
      availabilityIssue.reset();
    }
    // The task owns the document and shares the disk side, so it needs nothing from State to
    // write. Only the failure path looks for State, and only on the main queue.
    queue->post([disk = disk, document = std::move(*document), weak = weak_from_this(), mainQueue = mainQueue] {
      if (disk->writeFailed || !disk->file) {
        return;
      }
      if (auto written = disk->file->write(document); !written) {
        disk->writeFailed = true;
        mainQueue->post([weak, issue = written.error()] {
          if (auto state = weak.lock()) {
            state->becomeReadOnly(issue);
            if (state->changed) {
              state->changed();
            }
          }
        });
      }
    });
  }

  // The pointer leads into the session's vector and is good only until attempts are added or
  // removed.
  ScanCrashLoopPersistedAttempt* activeAttempt(const Uuid& id) {
    if (!persisted.currentSession) {
      return nullptr;
    }
    auto& attempts = persisted.currentSession->activeAttempts;
    auto found = std::ranges::find(attempts, id, &ScanCrashLoopPersistedAttempt::id);
    return found == attempts.end() ? nullptr : &*found;
  }
};

std::optional<std::string> ScanCrashLoopStore::defaultDirectory() {
  auto base = productDirectory(ProductDirectory::state);
  if (!base) {
    return std::nullopt;
  }
  return appendPathComponent(appendPathComponent(*base, "scan-crash-guard"), "v1");
}

ScanCrashLoopStore::ScanCrashLoopStore(std::optional<std::string> directory,
                                       const ScanCrashLoopConfiguration& configuration, Executor& mainQueue)
    : state_(std::make_shared<State>()) {
  state_->configuration = configuration;
  state_->mainQueue = &mainQueue;
  // The file is set before any task is posted, so the queue never sees it change.
  if (directory) {
    state_->disk->file.emplace(std::move(*directory), configuration);
  }
}

ScanCrashLoopStore::~ScanCrashLoopStore() = default;

void ScanCrashLoopStore::load(Task loaded) {
  if (state_->loaded) {
    loaded();
    return;
  }
  state_->whenLoaded.push_back(std::move(loaded));
  // A second call made before the answer only joins the waiting list; the first call's read serves
  // both.
  if (std::exchange(state_->loadStarted, true)) {
    return;
  }
  state_->queue->post([disk = state_->disk, weak = state_->weak_from_this(), mainQueue = state_->mainQueue] {
    ScanCrashLoopStateFile::ReadOutcome outcome =
        disk->file ? disk->file->read() : std::unexpected(CrashLoopIssue::storageUnavailable);
    // A file that could not be read is never written over.
    disk->writeFailed = !outcome;
    mainQueue->post([weak, outcome = std::move(outcome)]() mutable {
      if (auto state = weak.lock()) {
        state->applyLoad(std::move(outcome));
      }
    });
  });
}

bool ScanCrashLoopStore::isLoaded() const { return state_->loaded; }

void ScanCrashLoopStore::setChangeHandler(std::function<void()> changed) { state_->changed = std::move(changed); }

ScanCrashLoopStoreView ScanCrashLoopStore::beginSession(const Uuid& id, Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  // Must come before the new session is assigned below, because the previous session's open
  // attempts are lost with it. Pruning follows, so it also covers the incidents just added.
  recordInterruptedScanCrashLoopAttempts(state.persisted, at, state.configuration);
  pruneScanCrashLoopIncidents(state.persisted.incidents, at, state.configuration);
  state.persisted.currentSession = ScanCrashLoopPersistedSession{id, at, at, std::nullopt, {}};
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::beginAttempt(const Uuid& id, const ScanCrashLoopTarget& target,
                                                        ScanCrashLoopScanKind kind, ScanCrashLoopScanPhase phase,
                                                        Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  if (!state.writesAreAvailable) {
    return state.view();
  }
  // An attempt needs a session to belong to. Without one the store turns read-only rather than
  // inventing a session.
  if (!state.persisted.currentSession) {
    state.becomeReadOnly(CrashLoopIssue::storageUnavailable);
    return state.view();
  }
  // Works on a copy, so a refusal leaves the session as it was, including an open attempt with the
  // same id.
  std::vector<ScanCrashLoopPersistedAttempt> attempts = state.persisted.currentSession->activeAttempts;
  std::erase_if(attempts, [&](const ScanCrashLoopPersistedAttempt& attempt) { return attempt.id == id; });
  // A repeated id replaces its attempt and is not counted twice. With a maximum of 2 and A and B
  // open, beginning B again leaves 1 after the erase and is accepted; beginning C finds 2 and is
  // refused.
  if (std::cmp_greater_equal(attempts.size(), state.configuration.maximumActiveAttemptCount)) {
    state.availabilityIssue = CrashLoopIssue::capacityExceeded;
    return state.view();
  }
  attempts.push_back(ScanCrashLoopPersistedAttempt{id, target, kind, phase, at, at, std::nullopt, std::nullopt});
  state.persisted.currentSession->activeAttempts = std::move(attempts);
  state.persisted.currentSession->lastUpdatedAt = at;
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::recordProgress(const Uuid& id, ScanCrashLoopScanPhase phase,
                                                          const std::optional<std::string>& observedPath,
                                                          const std::optional<std::string>& errorMessage,
                                                          Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  // Progress for an unknown or already finished attempt changes nothing and writes nothing.
  ScanCrashLoopPersistedAttempt* attempt = state.writesAreAvailable ? state.activeAttempt(id) : nullptr;
  if (attempt == nullptr) {
    return state.view();
  }
  attempt->phase = phase;
  attempt->lastObservedAt = at;
  // For the root "/data", "/data/a" is stored, while "/database" is refused and the earlier path
  // stays.
  if (auto path = sanitizedObservedPath(observedPath, attempt->target.rootPath)) {
    attempt->lastObservedPath = std::move(path);
  }
  if (auto message = sanitizedErrorMessage(errorMessage)) {
    attempt->lastObservedErrorMessage = std::move(message);
  }
  state.persisted.currentSession->lastUpdatedAt = at;
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::finishAttempt(const Uuid& id, ScanCrashLoopAttemptOutcome outcome,
                                                         Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  const ScanCrashLoopPersistedAttempt* found = state.writesAreAvailable ? state.activeAttempt(id) : nullptr;
  if (found == nullptr) {
    return state.view();
  }
  // Copied because the erase below destroys the element `found` points to, and its kind and target
  // are still needed.
  const ScanCrashLoopPersistedAttempt attempt = *found;
  ScanCrashLoopPersistedSession& session = *state.persisted.currentSession;
  std::erase_if(session.activeAttempts, [&](const ScanCrashLoopPersistedAttempt& open) { return open.id == id; });
  session.lastUpdatedAt = at;
  if (outcome == ScanCrashLoopAttemptOutcome::completed && attempt.kind != ScanCrashLoopScanKind::targetedRecovery) {
    // Matches by key alone, so incidents recorded under another root path or label for the same
    // key go too.
    std::erase_if(state.persisted.incidents, [&](const ScanCrashLoopIncident& incident) {
      return incident.target.stableKey == attempt.target.stableKey;
    });
  }
  pruneScanCrashLoopIncidents(state.persisted.incidents, at, state.configuration);
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::recordTerminationIntent(Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  if (!state.writesAreAvailable || !state.persisted.currentSession) {
    return state.view();
  }
  state.persisted.currentSession->terminationIntentAt = at;
  state.persisted.currentSession->lastUpdatedAt = at;
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::endSession(Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  if (!state.writesAreAvailable) {
    return state.view();
  }
  pruneScanCrashLoopIncidents(state.persisted.incidents, at, state.configuration);
  // Drops attempts that are still open as well, so the next beginSession() finds no earlier
  // session to turn into incidents.
  state.persisted.currentSession.reset();
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::clearHistory(std::string_view stableKey, Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  if (!state.writesAreAvailable) {
    return state.view();
  }
  std::erase_if(state.persisted.incidents,
                [&](const ScanCrashLoopIncident& incident) { return incident.target.stableKey == stableKey; });
  pruneScanCrashLoopIncidents(state.persisted.incidents, at, state.configuration);
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::clearAllHistory() {
  State& state = *state_;
  state.requireLoaded();
  if (!state.writesAreAvailable) {
    return state.view();
  }
  // Only incidents go. The current session and its open attempts stay, and are written with the
  // emptied history.
  state.persisted.incidents.clear();
  state.persist();
  return state.view();
}

ScanCrashLoopStoreView ScanCrashLoopStore::currentView(Timestamp at) {
  State& state = *state_;
  state.requireLoaded();
  if (!state.writesAreAvailable) {
    return state.view();
  }
  const std::size_t count = state.persisted.incidents.size();
  pruneScanCrashLoopIncidents(state.persisted.incidents, at, state.configuration);
  // Comparing the counts keeps repeated views from causing a write each time.
  if (state.persisted.incidents.size() != count) {
    state.persist();
  }
  return state.view();
}

void ScanCrashLoopStore::flush(Task reply) {
  // The reply passes through the serial queue behind the earlier writes, then through the main
  // queue behind any failure they posted there.
  state_->queue->post([mainQueue = state_->mainQueue, reply = std::move(reply)]() mutable {
    mainQueue->post(std::move(reply));
  });
}

}  // namespace quorrel
