#pragma once

#include <string>
#include <vector>

#include "core/cliprotocol/QuorrelCLIExactRootDeveloperDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIPerformanceDiagnostics.h"
#include "core/cliprotocol/QuorrelCLIVolumeStatus.h"

namespace quorrel::VolumeStatusText {

// One scan root as text lines: a first line with its path, name, kind, states, progress and Watch
// figures, then indented "key=value" lines for its diagnostics, coverage and completeness.
// `verbose` adds the root's Watch contract, exclusion rules and unreadable paths. Every text that
// comes from the reply is escaped so that it cannot drive the terminal.
std::vector<std::string> volumeStatusLines(const QuorrelCLIVolumeStatus& root, bool verbose);

// The event pipeline's and, when a viewer is open, the visualization's figures, each line indented.
std::vector<std::string> performanceDiagnosticsLines(const QuorrelCLIPerformanceDiagnostics& diagnostics);

// The developer's view of one exact root: its runtime identity, process memory, retention, the
// latest timeline sample, the viewer's state and retained memory, and the last viewer operation.
std::vector<std::string> developerDiagnosticsLines(const QuorrelCLIExactRootDeveloperDiagnostics& developer);

}  // namespace quorrel::VolumeStatusText
