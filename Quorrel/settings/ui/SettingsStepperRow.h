#pragma once

#include <QWidget>

#include <functional>
#include <string_view>

class QLabel;
class QToolButton;

namespace quorrel {

// A stepper with its label row: the title at the left, the value text at the right in the
// secondary colour, then a pair of buttons that step down and up. It holds no value: its owner
// says what to show and which steps are possible, and hears each step.
class SettingsStepperRow final : public QWidget {
 public:
  SettingsStepperRow(std::string_view title, std::function<void(int direction)> step, QWidget* parent = nullptr);

  void display(std::string_view valueText, bool canStepDown, bool canStepUp);
  QString valueText() const;
  QToolButton* downButton() const { return down_; }
  QToolButton* upButton() const { return up_; }

 private:
  QLabel* value_ = nullptr;
  QToolButton* down_ = nullptr;
  QToolButton* up_ = nullptr;
};

}  // namespace quorrel
