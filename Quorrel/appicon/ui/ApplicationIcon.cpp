/*
 * Fetches the full-size icon for the background in the settings from the renderer and sets it as
 * the application's window icon.
 */
#include "Quorrel/appicon/ui/ApplicationIcon.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>

namespace quorrel {

bool applyApplicationIcon(DockIconRenderer& renderer) {
  const auto image = renderer.dockIcon(DockIconRenderer::currentBackground(), kBundledAppIconFolder);
  if (!image) {
    return false;
  }
  QApplication::setWindowIcon(QIcon(QPixmap::fromImage(*image)));
  return true;
}

}  // namespace quorrel
