#pragma once

#include <memory>
#include <string_view>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The process-wide choice, made once at launch, of the settings store that every component
// reads and writes, and whether this launch is a Recovery Mode session. A Recovery session runs
// on a separate, freshly seeded domain (Read-Only Mode on, analytics off, first-run choice made,
// no automatic Feature Guide prompts) and leaves the user's own settings untouched. The store
// and the flag change together under one lock, held only to read or swap them.
class PreferenceSession {
 public:
  PreferenceSession() = delete;

  // The domain of a Recovery session; emptied at every launch and when the session ends.
  static constexpr std::string_view recoverySuiteName = "ca.norrick.Quorrel.CommandKeyRecoveryPreferences";

  // Called once by the program entry, before anything reads a setting: empties the recovery
  // domain, then for a Recovery launch seeds it and makes it the store; otherwise the store is
  // `standardDefaults`. A recovery domain that cannot be opened gives a normal launch.
  static void configureAtLaunch(bool recoveryRequested, std::shared_ptr<UserDefaults> standardDefaults);

  // The current store (the standard defaults until configureAtLaunch ran).
  static std::shared_ptr<UserDefaults> defaults();
  static bool isRecoverySession();

  // Called at termination: in a Recovery session empties the recovery domain and waits until its
  // file is gone; otherwise does nothing.
  static void discardRecoveryPreferences();
};

// The one Read-Only Mode test that every path changing the file system asks: always true in a
// Recovery session, otherwise "quorrel.safety.safeModeEnabled" of the session's store (absent or
// not a Boolean: off).
bool isReadOnlyModeEnabled();

}  // namespace quorrel
