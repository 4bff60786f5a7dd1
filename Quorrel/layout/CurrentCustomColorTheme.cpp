#include "Quorrel/layout/CurrentCustomColorTheme.h"

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {

CustomColorTheme currentCustomColorTheme() {
  // The store is fetched under the session's lock and read after it is released.
  const std::shared_ptr<UserDefaults> store = PreferenceSession::defaults();
  return SettingsStore::customColorTheme(*store);
}

}  // namespace quorrel
