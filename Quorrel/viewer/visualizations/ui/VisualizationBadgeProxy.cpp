/*
 * Keeps an invisible child widget aligned with a painted badge, writing to Qt only what differs
 * from the last call.
 */
#include "Quorrel/viewer/visualizations/ui/VisualizationBadgeProxy.h"

namespace quorrel {

VisualizationBadgeProxy::VisualizationBadgeProxy(const QString& objectName, QWidget* visualization)
    : QWidget(visualization) {
  setObjectName(objectName);
  setAttribute(Qt::WA_NoSystemBackground);
  setFocusPolicy(Qt::NoFocus);
  lower();  // under the overlays that take the pointer
  hide();
}

void VisualizationBadgeProxy::place(std::optional<QRect> rect, const QString& name, const QString& help) {
  if (!rect) {
    if (!isHidden()) {
      hide();
    }
    return;
  }
  if (accessibleName() != name) {
    setAccessibleName(name);
  }
  // The tooltip stands in for the description in this comparison, so the two must be changed
  // together.
  if (toolTip() != help) {
    setToolTip(help);
    setAccessibleDescription(help);
  }
  if (geometry() != *rect) {
    setGeometry(*rect);
  }
  if (isHidden()) {
    show();
  }
}

}  // namespace quorrel
