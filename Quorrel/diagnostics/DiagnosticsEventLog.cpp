/*
 * Formats a diagnostics event and its error or code as one line and hands it to a shared logger;
 * the overload chosen decides between error and notice level.
 */
#include "Quorrel/diagnostics/DiagnosticsEventLog.h"

#include <string>

#include "Quorrel/preferences/AppIdentity.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

// Built on first use; C++ makes that initialisation run once even when threads race.
const Logger& diagnosticsLogger() {
  static const Logger logger(std::string(kBundleIdentifier), "Diagnostics");
  return logger;
}

}  // namespace

void DiagnosticsEventLog::record(DiagnosticsEvent event, const DiagnosticsError& error) {
  diagnosticsLogger().error("event={} family={} code={}", logPublic(rawValue(event)), logPublic(rawValue(error.family)),
                            logPublic(error.code));
}

void DiagnosticsEventLog::record(DiagnosticsEvent event, std::int64_t code) {
  diagnosticsLogger().notice("event={} code={}", logPublic(rawValue(event)), logPublic(code));
}

}  // namespace quorrel
