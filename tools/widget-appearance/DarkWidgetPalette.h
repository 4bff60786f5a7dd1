#pragma once

#include <QPalette>

namespace quorrel {

// A desktop's dark appearance, for the widgets the tools draw: the offscreen platform knows only
// a light one.
QPalette darkWidgetPalette();

}  // namespace quorrel
