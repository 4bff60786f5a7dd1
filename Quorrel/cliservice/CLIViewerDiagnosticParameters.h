#pragma once

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "Quorrel/preferences/VisualizationKind.h"
#include "core/cliprotocol/QuorrelCLIRequest.h"

namespace quorrel {

// Why a "viewer.diagnostics" request cannot be carried out as sent: the reply's code and sentence.
struct CLIViewerDiagnosticRequestError {
  std::string code;
  std::string message;
  friend bool operator==(const CLIViewerDiagnosticRequestError&, const CLIViewerDiagnosticRequestError&) = default;
};

// What a "viewer.diagnostics" request asks for, checked before any work: the exact root, at most
// one viewer action (switch to a visualization, or close) and how long a switch may wait for the
// viewer to publish.
struct CLIViewerDiagnosticParameters {
  static constexpr double smallestTimeoutSeconds = 0.1;
  static constexpr double largestTimeoutSeconds = 120;
  static constexpr double defaultTimeoutSeconds = 30;

  std::string rootPath;
  std::optional<VisualizationKind> visualization;
  bool closeViewer = false;
  std::chrono::milliseconds timeout{0};

  // The first failing check, in the order the tool's user meets them: the root, the
  // visualization's name, the two actions together, the time-out's range, a time-out without a
  // visualization to wait for.
  static std::expected<CLIViewerDiagnosticParameters, CLIViewerDiagnosticRequestError> make(
      const QuorrelCLIRequest& request);
};

}  // namespace quorrel
