#include "Quorrel/cliservice/QuorrelCLIFastState.h"

#include "Quorrel/app/PreferenceSession.h"
#include "Quorrel/app/SettingsStore.h"
#include "Quorrel/app/UIRefreshRate.h"

namespace quorrel {

QuorrelCLIFastState QuorrelCLIFastState::current() {
  return {std::string(rawValue(currentUIRefreshRate())), SettingsStore::safeModeEnabled(*PreferenceSession::defaults())};
}

}  // namespace quorrel
