#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/access/ScanLocationPickerViewModel.h"

namespace quorrel {

class ScanLocationPickerView;

// The "Choose What to Scan" window over its model. Closing it stops the model's volume list and
// then calls onClose once.
class ScanLocationPickerWindowController final : public QObject {
 public:
  // Makes the app's menu bar for a window, so Settings and Help stay in reach while the picker is
  // the only window; none: the window has no menu bar.
  using MenuBarMaker = std::function<QWidget*(QWidget& window)>;

  // Under the test harness the window is built but never shown.
  explicit ScanLocationPickerWindowController(std::shared_ptr<ScanLocationPickerViewModel> model,
                                              bool underTestHarness = false, const MenuBarMaker& makeMenuBar = {});
  ~ScanLocationPickerWindowController() override;

  void showWindow();
  void closeWindow();
  QWidget* window() const { return window_; }
  ScanLocationPickerView* content() const { return content_; }
  const std::shared_ptr<ScanLocationPickerViewModel>& model() const { return model_; }

  // The folder panel as a window-modal sheet of the picker; `chosen` gets the folder, or none
  // when the panel was cancelled.
  void chooseFolder(std::function<void(std::optional<std::string> folder)> chosen);

  std::function<void()> onClose;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::shared_ptr<ScanLocationPickerViewModel> model_;
  QPointer<QWidget> window_;
  ScanLocationPickerView* content_ = nullptr;
  const bool underTestHarness_;
  bool closed_ = false;
};

}  // namespace quorrel
