#pragma once

#include <QObject>
#include <QPointF>
#include <QWidget>
#include <functional>

namespace quorrel {

// Tells a canvas view where the user pressed the right mouse button over it, so it can pick the
// item for its context menu, without taking the press away: the canvas and the context-menu
// handling still receive it. Watches every right press the application delivers to the
// surface's window, once per press, and reports those inside the surface's bounds in the
// surface's own coordinates (origin top-left). A child of the surface: it goes with it.
class SecondaryClickObserver final : public QObject {
 public:
  SecondaryClickObserver(QWidget* surface, std::function<void(QPointF)> onSecondaryClick);

  // Later presses report here; the watch stays as it is.
  void setOnSecondaryClick(std::function<void(QPointF)> onSecondaryClick);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* surface_;  // our parent: it outlives us
  std::function<void(QPointF)> onSecondaryClick_;
};

}  // namespace quorrel
