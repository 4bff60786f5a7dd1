#include "Quorrel/layout/CurrentCustomColorTheme.h"

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/layout/CustomColorThemeSetting.h"

namespace quorrel {

CustomColorTheme currentCustomColorTheme() {
  // The store is fetched under the session's lock and read after it is released.
  const std::shared_ptr<UserDefaults> store = PreferenceSession::defaults();
  return CustomColorThemeSetting::read(*store);
}

}  // namespace quorrel
