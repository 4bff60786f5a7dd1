#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string_view>

class QLabel;
class QPushButton;

namespace quorrel {

// "Clear All Saved Data?": what goes, Cancel the default button. `onClear` starts the clear; the
// owner then shows its progress and a failure, which keeps the sheet open for a retry.
class ClearAllSavedDataSheet final : public QDialog {
 public:
  ClearAllSavedDataSheet(std::function<void()> onClear, QWidget* parent);

  // While clearing, both buttons are off; a failure's text shows under the list.
  void showState(bool clearing, std::optional<std::string_view> failure);

 private:
  QLabel* error_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* clear_ = nullptr;
};

}  // namespace quorrel
