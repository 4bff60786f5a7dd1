#pragma once

#include <cstdint>

#include "Quorrel/diagnostics/DiagnosticsEventLog.h"

namespace quorrel {

// Where the local CLI service writes its named diagnostics events: the app's diagnostics log.
// The service's own failures are never shown to the user. Tests derive from it to read them.
class QuorrelCLIServiceEvents {
 public:
  virtual ~QuorrelCLIServiceEvents() = default;

  virtual void record(DiagnosticsEvent event, const DiagnosticsError& error) { DiagnosticsEventLog::record(event, error); }
  virtual void record(DiagnosticsEvent event, std::int64_t code) { DiagnosticsEventLog::record(event, code); }
};

}  // namespace quorrel
