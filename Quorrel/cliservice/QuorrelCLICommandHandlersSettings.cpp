// The settings and Read-Only Mode commands of QuorrelCLICommandHandlers.

#include <utility>

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/UIRefreshRate.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"

namespace quorrel {

void QuorrelCLICommandHandlers::settingsReply(const QuorrelCLIRequest& request, std::string code,
                                              QuorrelCLIReply reply) {
  dependencies_.coordinator->cliVolumeStatuses(
      std::nullopt, false, false,
      [requestID = request.requestID, code = std::move(code),
       reply = std::move(reply)](std::vector<QuorrelCLIVolumeStatus> statuses) mutable {
        // Read now: a change made in the app while the list was gathered shows.
        QuorrelCLIResponse response = answer(requestID, true, std::move(code));
        response.volumes = std::move(statuses);
        reply(std::move(response));
      });
}

void QuorrelCLICommandHandlers::refreshRateSet(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // The dispatcher let only a raw value through. The same rate again is stored and announced
  // again, as the Settings window does.
  setCurrentUIRefreshRate(*fromRawValue<UIRefreshRate>(*request.refreshRate));
  settingsReply(request, "updated", std::move(reply));
}

void QuorrelCLICommandHandlers::safeModeSet(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  const bool enable = request.safeModeOperation == "enable";
  SettingsStore::setSafeModeEnabled(enable, *PreferenceSession::defaults());
  settingsReply(request, enable ? "safe_mode_on" : "safe_mode_disabled", std::move(reply));
}

void QuorrelCLICommandHandlers::safeModeCheck(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  // The test every file operation asks, which a Recovery session holds on whatever the stored
  // setting says; the reply still reports the stored setting.
  if (request.safeModeOperation != "reveal" && isReadOnlyModeEnabled()) {
    reply(refusal(request.requestID, std::string(QuorrelCLISafeModeContract::rejectionCode),
                  "Read-Only Mode rejects this filesystem operation.",
                  std::string(QuorrelCLISafeModeContract::remediation)));
    return;
  }
  settingsReply(request, "action_allowed", std::move(reply));
}

}  // namespace quorrel
