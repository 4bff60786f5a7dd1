#pragma once

#include <QAbstractButton>

#include <functional>
#include <optional>

#include "Quorrel/preferences/SettingsSection.h"

namespace quorrel {

// One sidebar row: the section's symbol and title over the whole row's width, on an accent tint
// while selected. Arrow keys go to `arrowPressed`, which answers whether it moved.
class SettingsSidebarRow final : public QAbstractButton {
 public:
  SettingsSidebarRow(SettingsSection section, QWidget* parent = nullptr);

  SettingsSection section() const { return section_; }
  void setSelected(bool selected);
  bool isSelected() const { return selected_; }

  std::function<bool(bool up)> arrowPressed;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  SettingsSection section_;
  bool selected_ = false;
  bool keyboardFocus_ = false;  // the ring shows only for focus the keyboard moved here
};

}  // namespace quorrel
