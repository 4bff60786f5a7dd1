#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace quorrel {

// A window the coordinator keeps in one of its tables without handing it between roots: a saved
// scan's or a root's verified duplicates. The toolkit's window is opaque here. Main queue only.
class CoordinatedWindow {
 public:
  virtual ~CoordinatedWindow() = default;

  // Shows the window, raises it and makes it the key window.
  virtual void bringToFront() = 0;
  virtual void closeWindow() = 0;
  // Called once, as the window closes (by the user or through closeWindow()).
  virtual void setOnWindowWillClose(std::function<void()> closed) = 0;
};

// A window controller of a folder below this one, which cannot name CoordinatedWindow, kept as
// one: it has the same three operations.
template <class Controller>
class CoordinatedWindowOf final : public CoordinatedWindow {
 public:
  explicit CoordinatedWindowOf(std::shared_ptr<Controller> controller) : controller_(std::move(controller)) {}

  void bringToFront() override { controller_->bringToFront(); }
  void closeWindow() override { controller_->closeWindow(); }
  void setOnWindowWillClose(std::function<void()> closed) override {
    controller_->setOnWindowWillClose(std::move(closed));
  }

 private:
  std::shared_ptr<Controller> controller_;
};

}  // namespace quorrel
