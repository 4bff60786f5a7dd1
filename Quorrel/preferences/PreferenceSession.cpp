/*
 * Keeps the process's settings store and recovery flag in one mutex-guarded state that
 * configureAtLaunch fills and the other functions read. Each function takes the non-recursive lock
 * for itself, so none may be called while it is held.
 */
#include "Quorrel/preferences/PreferenceSession.h"

#include <mutex>
#include <utility>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/StandardUserDefaults.h"

namespace quorrel {
namespace {

struct SessionState {
  std::mutex mutex;
  std::shared_ptr<UserDefaults> store;  // nothing until first use: then the standard defaults
  bool isRecovery = false;
};

// The local static is built on first call, so use during another file's static initialisation
// still finds a constructed mutex.
SessionState& session() {
  static SessionState state;
  return state;
}

void seedRecoveryDomain(UserDefaults& suite) {
  suite.set(settings::safeModeEnabled.key, true);
  suite.set(settings::firstRunAccessModeChosen.key, true);
  // This key defaults to true, so without the write a freshly emptied domain would read as
  // analytics on.
  suite.set(settings::analyticsCollectionEnabled.key, false);
  suite.set(settings::analyticsDisclosureAcknowledged.key, true);
  suite.set(settings::featureGuideSuppressAutomaticPrompts.key, true);
}

}  // namespace

void PreferenceSession::configureAtLaunch(bool recoveryRequested, std::shared_ptr<UserDefaults> standardDefaults) {
  // The suite must be opened before standardDefaults is moved from below.
  std::shared_ptr<UserDefaults> suite = standardDefaults->openSuite(recoverySuiteName);
  if (suite) {
    suite->removePersistentDomain();
  }
  const bool isRecovery = recoveryRequested && suite != nullptr;
  std::shared_ptr<UserDefaults> store = isRecovery ? suite : std::move(standardDefaults);
  if (isRecovery) {
    seedRecoveryDomain(*store);
  }
  {
    std::lock_guard lock(session().mutex);
    std::swap(session().store, store);
    session().isRecovery = isRecovery;
  }
  // The previous store is released here, outside the lock: releasing may save its file.
}

std::shared_ptr<UserDefaults> PreferenceSession::defaults() {
  std::lock_guard lock(session().mutex);
  if (!session().store) {
    session().store = standardUserDefaults();
  }
  // Returning a shared_ptr copy keeps the store alive for the caller even if configureAtLaunch
  // swaps it afterwards.
  return session().store;
}

bool PreferenceSession::isRecoverySession() {
  std::lock_guard lock(session().mutex);
  return session().isRecovery;
}

void PreferenceSession::discardRecoveryPreferences() {
  if (!isRecoverySession()) {
    return;
  }
  const std::shared_ptr<UserDefaults> store = defaults();
  store->removePersistentDomain();
  store->synchronize();
}

bool isReadOnlyModeEnabled() {
  if (PreferenceSession::isRecoverySession()) {
    return true;
  }
  return PreferenceSession::defaults()->boolValue(settings::safeModeEnabled.key).value_or(false);
}

}  // namespace quorrel
