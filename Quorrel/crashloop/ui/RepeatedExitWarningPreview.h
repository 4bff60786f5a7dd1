#pragma once

#include <QImage>

#include "Quorrel/crashloop/ScanCrashLoopBlock.h"

namespace quorrel {

// A block as the warning usually meets one, for pictures of the warning: a library that ended
// two sessions, with the last item and error seen, and two other scans running at the time.
ScanCrashLoopBlock repeatedExitWarningPreviewBlock();

// The warning for that block, drawn offscreen at the application's scale and in its palette.
QImage repeatedExitWarningPreviewImage();

}  // namespace quorrel
