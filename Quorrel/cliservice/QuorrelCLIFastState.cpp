/*
 * Reads both settings from preferences on every call and keeps no copy, so a changed setting shows
 * in the next reply.
 */
#include "Quorrel/cliservice/QuorrelCLIFastState.h"

#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/UIRefreshRate.h"

namespace quorrel {

QuorrelCLIFastState QuorrelCLIFastState::current() {
  return {std::string(rawValue(currentUIRefreshRate())), SettingsStore::safeModeEnabled(*PreferenceSession::defaults())};
}

}  // namespace quorrel
