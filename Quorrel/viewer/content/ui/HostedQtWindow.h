#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

#include "Quorrel/coordinator/ViewerWindowHosting.h"

namespace quorrel {

// A top-level window on its way from one controller to another: deleted unless one takes it.
class HostedQtWindow {
 public:
  explicit HostedQtWindow(QWidget* window) : window_(window) {}
  ~HostedQtWindow() { delete window_.data(); }
  HostedQtWindow(const HostedQtWindow&) = delete;
  HostedQtWindow& operator=(const HostedQtWindow&) = delete;

  static DetachedHostedWindow detach(QWidget& window) {
    const QRect frame = window.geometry();
    return {std::make_shared<HostedQtWindow>(&window),
            WindowRect{static_cast<double>(frame.x()), static_cast<double>(frame.y()),
                       static_cast<double>(frame.width()), static_cast<double>(frame.height())}};
  }

  // The window itself, now the caller's; none when it was taken already.
  static QWidget* take(const DetachedHostedWindow& detached) {
    auto* held = static_cast<HostedQtWindow*>(detached.window.get());
    return held != nullptr ? std::exchange(held->window_, nullptr).data() : nullptr;
  }

 private:
  QPointer<QWidget> window_;
};

}  // namespace quorrel
