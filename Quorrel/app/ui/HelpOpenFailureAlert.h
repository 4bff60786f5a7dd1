#pragma once

#include "platform/dispatch/Executor.h"

namespace quorrel {

// From now on, a help page that does not open is told in an alert on the main queue that says
// why and gives the page's path, selectable so that it can be copied into a browser.
void showHelpOpenFailuresInAlerts(Executor& mainQueue);

}  // namespace quorrel
