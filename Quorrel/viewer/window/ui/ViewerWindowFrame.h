#pragma once

#include <string>
#include <string_view>

#include <QObject>

#include "Quorrel/viewer/window/ViewerWindowFrameStore.h"

class QWidget;

namespace quorrel {

// Places a viewer-style window before its first show: its root's remembered frame, else the
// legacy one, else centred at the default content size; fitted into its screen's available area
// with the minimum size lowered to a small screen, then remembered. Where the desktop ignores a
// window's position (Wayland) only the size is restored.
void applyViewerWindowFrame(QWidget& window, std::string_view rootPath, const ViewerWindowFrameStore& store);

// Remembers the window's current frame for `rootPath`.
void saveViewerWindowFrame(const QWidget& window, std::string_view rootPath, const ViewerWindowFrameStore& store);

}  // namespace quorrel
