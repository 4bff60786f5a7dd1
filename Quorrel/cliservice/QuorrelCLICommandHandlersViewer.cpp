// The viewer-diagnostics command of QuorrelCLICommandHandlers.

#include <utility>

#include "Quorrel/cliservice/QuorrelCLICommandHandlers.h"

namespace quorrel {

// Refusals come in a fixed order: the setting, the parameters, the viewer windows, then the root.
// With diagnostics off, a client therefore hears only that, whatever else is wrong with its
// request.
void QuorrelCLICommandHandlers::viewerDiagnostics(const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  if (!diagnosticsEnabled()) {
    reply(refusal(request.requestID, "diagnostics_disabled", "Viewer diagnostics are disabled in Quorrel Settings.",
                  std::string(diagnosticsRemediation)));
    return;
  }
  auto parameters = CLIViewerDiagnosticParameters::make(request);
  if (!parameters) {
    reply(refusal(request.requestID, parameters.error().code, parameters.error().message));
    return;
  }
  // Checked after the parameters, so a malformed request gets its own error even where there are
  // no viewer windows.
  if (!dependencies_.viewerWindows) {
    unavailable(QuorrelCLICommand::viewerDiagnostics, request, std::move(reply));
    return;
  }
  const std::string rootPath = parameters->rootPath;  // the parameters move into the continuation
  // `reply` goes into the root lookup and comes back as `resolvedReply`; the continuation must
  // answer through that one.
  onResolvedRoot(rootPath, request.requestID, std::move(reply),
                 [parameters = std::move(*parameters), request](
                     QuorrelCLICommandHandlers& self, const VolumeInfo& volume, QuorrelCLIReply resolvedReply) {
                   self.viewerDiagnosticsOnRoot(volume, parameters, request, std::move(resolvedReply));
                 });
}

void QuorrelCLICommandHandlers::viewerDiagnosticsOnRoot(const VolumeInfo& volume,
                                                        const CLIViewerDiagnosticParameters& parameters,
                                                        const QuorrelCLIRequest& request, QuorrelCLIReply reply) {
  AppCoordinator& coordinator = *dependencies_.coordinator;
  // Sampled before the coordinator may switch or close the viewer, so it shows the state the
  // command found. It is also the test for an active scan: no sample, no command.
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
  // The earlier sample is passed here and again to the status call below, so both work from the
  // same starting point. The callback keeps its own copies of the volume and sample, since it may
  // run after this method returns.
  coordinator.cliViewerDiagnostics(
      volume.rootURL, *before, kind, parameters.closeViewer, parameters.timeout,
      [weak = weak_from_this(), volume, before = *before, requestID = request.requestID,
       reply = std::move(reply)](std::optional<QuorrelCLIViewerControlDiagnostics> control) mutable {
        const auto self = weak.lock();
        if (!self) {
          return;
        }
        // `control` is passed on even when empty, so the client still gets a volume status.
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
