/*
 * Builds a slot's widget from its factory, or a plain named one when the factory is absent or
 * returns null, so callers get a widget either way.
 */
#include "Quorrel/viewer/content/ui/ViewerSlotFactories.h"

namespace quorrel {

QWidget* makeViewerSlot(const ViewerSlotFactories::Factory& factory, ViewerViewModel& model, QWidget* parent) {
  if (factory) {
    if (QWidget* made = factory(model, parent)) {
      return made;
    }
  }
  auto* empty = new QWidget(parent);
  empty->setObjectName(QStringLiteral("viewer.empty-slot"));
  empty->setAutoFillBackground(true);
  empty->setBackgroundRole(QPalette::Base);
  return empty;
}

}  // namespace quorrel
