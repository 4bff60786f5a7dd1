#pragma once

#include <array>
#include <string_view>

#include "core/cliprotocol/QuorrelCLIDuplicateAnalysisContract.h"
#include "core/cliprotocol/QuorrelCLIInvestigationQueryContract.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The commands the local CLI service hands to a handler, in the order the dispatcher looks them
// up; raw values are the command names on the wire. "health" is not here: the connection
// processor answers it itself.
enum class QuorrelCLICommand {
  duplicatesStart,
  duplicatesStatus,
  duplicatesResults,
  duplicatesCancel,
  diagnosticsExport,
  updatesStatus,
  status,
  volumesList,
  scansList,
  watchPerformance,
  queryExecute,
  scanStart,
  scanAbort,
  watchStart,
  watchStop,
  viewerOpen,
  viewerDiagnostics,
  rescan,
  refreshRateGet,
  refreshRateSet,
  safeModeGet,
  safeModeSet,
  safeModeCheck,
  analyticsStatus,
  analyticsInspect,
  analyticsEnable,
  analyticsDisable,
  analyticsClearLocalHistory,
};

template <>
struct RawValueNames<QuorrelCLICommand> {
  static constexpr std::array<std::string_view, 28> names{
      QuorrelCLIDuplicateAnalysisContract::startCommand,
      QuorrelCLIDuplicateAnalysisContract::statusCommand,
      QuorrelCLIDuplicateAnalysisContract::resultsCommand,
      QuorrelCLIDuplicateAnalysisContract::cancelCommand,
      "diagnostics.export",
      "updates.status",
      "status",
      "volumes.list",
      "scans.list",
      "watch.performance",
      QuorrelCLIInvestigationQueryContract::requestCommand,
      "scan.start",
      "scan.abort",
      "watch.start",
      "watch.stop",
      "viewer.open",
      "viewer.diagnostics",
      "rescan",
      "settings.refresh-rate.get",
      "settings.refresh-rate.set",
      "settings.safe-mode.get",
      "settings.safe-mode.set",
      "settings.safe-mode.check",
      "analytics.status",
      "analytics.inspect",
      "analytics.enable",
      "analytics.disable",
      "analytics.clear-local-history",
  };
};

}  // namespace quorrel
