#include "Quorrel/viewer/window/ui/SecondaryClickObserver.h"

#include <QCoreApplication>
#include <QMouseEvent>
#include <QWindow>
#include <utility>

namespace quorrel {

SecondaryClickObserver::SecondaryClickObserver(QWidget* surface, std::function<void(QPointF)> onSecondaryClick)
    : QObject(surface), surface_(surface), onSecondaryClick_(std::move(onSecondaryClick)) {
  // The application's filter sees a press at its window before any widget does, so once, and
  // however the widgets under the pointer handle it.
  QCoreApplication::instance()->installEventFilter(this);
}

void SecondaryClickObserver::setOnSecondaryClick(std::function<void(QPointF)> onSecondaryClick) {
  onSecondaryClick_ = std::move(onSecondaryClick);
}

bool SecondaryClickObserver::eventFilter(QObject* watched, QEvent* event) {
  QWidget* const surface = surface_;
  if (event->type() != QEvent::MouseButtonPress || !surface->isVisible()) {
    return false;
  }
  const auto* press = static_cast<QMouseEvent*>(event);
  const QWindow* window = surface->window()->windowHandle();
  if (press->button() != Qt::RightButton || window == nullptr || watched != window) {
    return false;
  }
  const QPointF local = surface->mapFromGlobal(press->globalPosition());
  if (surface->rect().toRectF().contains(local) && onSecondaryClick_) {
    onSecondaryClick_(local);
  }
  return false;
}

}  // namespace quorrel
