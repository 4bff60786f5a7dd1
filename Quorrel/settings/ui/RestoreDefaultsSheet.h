#pragma once

#include <QDialog>

#include <functional>

namespace quorrel {

// "Restore Default Settings?": what resets and what stays, Cancel the default button.
class RestoreDefaultSettingsSheet final : public QDialog {
 public:
  RestoreDefaultSettingsSheet(std::function<void()> onRestore, QWidget* parent);
};

}  // namespace quorrel
