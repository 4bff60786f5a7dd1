#pragma once

#include <QAccessible>
#include <QAccessibleWidget>

#include "Quorrel/widgets/ui/AccessibleFactory.h"

namespace quorrel {

// A screen reader hears a visualisation as one element: its label as the name, the selected item
// as the value, and how to move on as the description. `Widget` answers `accessibilityText()`
// with `label`, `value` and `hint`. Its tiles or slices are no elements of their own; the cards,
// legend and badges over the picture are, as its child widgets.
template <class Widget>
class VisualizationAccessible final : public QAccessibleWidget {
 public:
  explicit VisualizationAccessible(Widget* widget) : QAccessibleWidget(widget, QAccessible::Graphic) {}

  QString text(QAccessible::Text kind) const override {
    const auto text = static_cast<const Widget*>(widget())->accessibilityText();
    switch (kind) {
      case QAccessible::Name:
        return QString::fromStdString(text.label);
      case QAccessible::Value:
        return QString::fromStdString(text.value);
      case QAccessible::Description:
        return QString::fromStdString(text.hint);
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  // Once per process, before the first `Widget` is asked for its accessible.
  static void install() { installAccessibleFactory<Widget, VisualizationAccessible>(); }
};

}  // namespace quorrel
