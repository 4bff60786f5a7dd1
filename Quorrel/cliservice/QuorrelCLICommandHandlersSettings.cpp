// The settings, Read-Only Mode and viewer-diagnostics commands of QuorrelCLICommandHandlers.

#include <utility>

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/UIRefreshRate.h"
#include "core/cliprotocol/QuorrelCLIWatchContract.h"
#include "platform/fs/FilePath.h"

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

void QuorrelCLICommandHandlers::viewerDiagnostics(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  if (!SettingsStore::debugDiagnosticsEnabled(*PreferenceSession::defaults())) {
    reply(refusal(
        request.requestID, "diagnostics_disabled", "Viewer diagnostics are disabled in Quorrel Settings.",
        "Enable Settings > Advanced > Developer Diagnostics > Enable debug diagnostics, then retry."));
    return;
  }
  auto parameters = CLIViewerDiagnosticParameters::make(request);
  if (!parameters) {
    reply(refusal(request.requestID, parameters.error().code, parameters.error().message));
    return;
  }
  if (!dependencies_.viewerWindows) {
    unavailable(QuorrelCLICommand::viewerDiagnostics, request, std::move(reply));
    return;
  }
  const std::string rootPath = parameters->rootPath;  // the parameters move into the reply
  dependencies_.coordinator->resolveCLIScanRoot(
      rootPath, [weak = weak_from_this(), parameters = std::move(*parameters), request,
                             reply = std::move(reply)](AppCoordinator::RootResolution resolved) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        if (!resolved) {
          reply(rejectionResponse(request.requestID, resolved.error(), std::nullopt));
          return;
        }
        self->viewerDiagnosticsOnRoot(*resolved, parameters, request, std::move(reply));
      });
}

void QuorrelCLICommandHandlers::viewerDiagnosticsOnRoot(const VolumeInfo& volume,
                                                        const CLIViewerDiagnosticParameters& parameters,
                                                        const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  AppCoordinator& coordinator = *dependencies_.coordinator;
  const std::optional<CLIViewerRuntimeSample> before = coordinator.cliViewerRuntimeSample(volume.rootURL);
  if (!before) {
    reply(rejectionResponse(
        request.requestID,
        CLIVolumeActionRejection::make("scan_unavailable", "No active scan runtime exists for that exact root.",
                                       "Open or start that exact scan, then retry the viewer diagnostic command.",
                                       parameters.rootPath, coordinator.canonicalRootPath(volume.rootURL)),
        std::nullopt));
    return;
  }
  // No visualization asks for no switch: the coordinator then only samples.
  const int kind = parameters.visualization ? static_cast<int>(*parameters.visualization)
                                            : static_cast<int>(RawValueNames<VisualizationKind>::names.size());
  coordinator.cliViewerDiagnostics(
      volume.rootURL, *before, kind, parameters.closeViewer, parameters.timeout,
      [weak = weak_from_this(), volume, before = *before, requestID = request.requestID,
       reply = std::move(reply)](std::optional<QuorrelCLIViewerControlDiagnostics> control) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        self->dependencies_.coordinator->cliVolumeStatus(
            volume, false, false, control, before,
            [requestID = std::move(requestID), reply = std::move(reply)](QuorrelCLIVolumeStatus status) mutable {
              QuorrelCLIResponse response = answer(requestID, true, "viewer_diagnostics");
              response.volumes.push_back(std::move(status));
              reply(std::move(response));
            });
      });
}

}  // namespace quorrel
