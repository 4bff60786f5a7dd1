#include "Quorrel/coordinator/WatchFatigueMonitor.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

WatchFatigueNotifying::~WatchFatigueNotifying() = default;

std::string watchFatigueMessage(const std::string& volumeName) {
  return "Watch has been re-checking \"" + displayedName(volumeName) +
         "\" a lot. That can use extra energy and slow things down. If you don't need live updates, you can turn "
         "Watch off in Quorrel.";
}

}  // namespace quorrel
