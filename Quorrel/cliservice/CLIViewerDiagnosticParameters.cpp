/*
 * Turns a raw request into checked parameters, or into the error of the first check that fails, so
 * that a caller gets either a consistent set of values or a code and sentence to reply with.
 */
#include "Quorrel/cliservice/CLIViewerDiagnosticParameters.h"

#include <cmath>

#include "core/cliprotocol/QuorrelCLIVisualizationKinds.h"

namespace quorrel {

std::expected<CLIViewerDiagnosticParameters, CLIViewerDiagnosticRequestError> CLIViewerDiagnosticParameters::make(
    const QuorrelCLIRequest& request) {
  using Error = CLIViewerDiagnosticRequestError;
  if (!request.rootPath) {
    return std::unexpected(Error{"missing_root", "rootPath is required for viewer.diagnostics"});
  }
  CLIViewerDiagnosticParameters parameters;
  parameters.rootPath = *request.rootPath;
  if (request.viewerVisualization) {
    // An unknown name gives an empty result and is refused, while a request without the field
    // leaves the switch out.
    parameters.visualization = fromRawValue<VisualizationKind>(*request.viewerVisualization);
    if (!parameters.visualization) {
      return std::unexpected(
          Error{std::string(QuorrelCLIVisualizationKinds::serviceRefusalCode),
                std::string(QuorrelCLIVisualizationKinds::serviceRefusalMessage)});
    }
  }
  parameters.closeViewer = request.closeViewer.value_or(false);
  if (parameters.closeViewer && parameters.visualization) {
    return std::unexpected(
        Error{"invalid_viewer_diagnostics_options", "closeViewer and viewerVisualization are mutually exclusive"});
  }
  const double seconds = request.viewerTimeoutSeconds.value_or(defaultTimeoutSeconds);
  // The finiteness test is needed for NaN, which would slip through both comparisons and then
  // reach the integer conversion below.
  if (!std::isfinite(seconds) || seconds < smallestTimeoutSeconds || seconds > largestTimeoutSeconds) {
    return std::unexpected(Error{"invalid_viewer_timeout", "viewerTimeoutSeconds must be from 0.1 through 120"});
  }
  // This looks at the request's own field, because `seconds` has a value even when none was sent:
  // the default becomes 30000 ms.
  if (request.viewerTimeoutSeconds && !parameters.visualization) {
    return std::unexpected(
        Error{"invalid_viewer_diagnostics_options", "viewerTimeoutSeconds requires viewerVisualization"});
  }
  // Rounded up, so that a wait is never shorter than asked.
  parameters.timeout = std::chrono::milliseconds(static_cast<std::int64_t>(std::ceil(seconds * 1000)));
  return parameters;
}

}  // namespace quorrel
