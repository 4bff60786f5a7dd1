#pragma once

#include "Quorrel/coordinator/AppCoordinatorServices.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// The app's wake source: logind's end-of-sleep signal where the system bus has one, else a jump
// of the boot clock against the monotonic clock. Start it on the Qt main thread.
SystemWakeSource systemWakeSource(Clock& clock = Clock::system());

}  // namespace quorrel
