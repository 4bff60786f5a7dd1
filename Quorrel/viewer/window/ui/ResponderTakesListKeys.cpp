/*
 * Sorts the focused object by a chain of tests whose order matters: no object, item view, control,
 * inside a control, then the plain-widget rules. The first test that fits decides.
 */
#include "Quorrel/viewer/window/ui/ResponderTakesListKeys.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QLineEdit>
#include <QWidget>

namespace quorrel {
namespace {

// A widget that takes keys for itself. Item views are scroll areas too, so they are asked first.
bool responderIsControl(const QObject* object) {
  return qobject_cast<const QLineEdit*>(object) != nullptr || qobject_cast<const QAbstractButton*>(object) != nullptr ||
         qobject_cast<const QAbstractSpinBox*>(object) != nullptr ||
         qobject_cast<const QAbstractSlider*>(object) != nullptr || qobject_cast<const QComboBox*>(object) != nullptr ||
         qobject_cast<const QAbstractScrollArea*>(object) != nullptr;  // text edits, plain text edits
}

}  // namespace

bool responderTakesListKeys(const QObject* responder, const QWidget* content, bool plainWidgetsCount) {
  if (responder == nullptr) {
    return false;
  }
  if (qobject_cast<const QAbstractItemView*>(responder) != nullptr) {
    return true;
  }
  if (responderIsControl(responder)) {
    return false;
  }
  const auto* widget = qobject_cast<const QWidget*>(responder);
  const bool isWindow = widget != nullptr && widget->isWindow();
  // The walk starts at the parent, since the responder itself was tested above. A window skips it:
  // a dialog can have a parent widget, but what surrounds that parent does not hold the dialog's
  // focus.
  if (widget != nullptr && !isWindow) {
    for (const QWidget* above = widget->parentWidget(); above != nullptr; above = above->parentWidget()) {
      if (responderIsControl(above)) {
        return false;
      }
    }
  }
  if (!plainWidgetsCount) {
    return false;
  }
  if (widget != nullptr && !isWindow && content != nullptr) {
    // isAncestorOf is false for the widget itself, so `content` having the focus needs its own
    // test.
    return widget == content || content->isAncestorOf(widget);
  }
  return isWindow;
}

}  // namespace quorrel
