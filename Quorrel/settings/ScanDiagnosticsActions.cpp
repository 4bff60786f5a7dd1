#include "Quorrel/settings/ScanDiagnosticsActions.h"

#include <string>

#include "platform/notifications/NotificationCenter.h"

namespace quorrel {

void requestMemoryTimelineWindow() {
  NotificationCenter::defaultCenter().post(std::string(openMemoryTimelineRequested));
}

}  // namespace quorrel
