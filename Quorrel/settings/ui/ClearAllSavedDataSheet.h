#pragma once

#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QLabel;

namespace quorrel {

// "Clear All Saved Data?": what goes, Cancel the default button. `onClear` answers the failure
// text, or none once the quit is on its way; a failure keeps the sheet open for a retry.
class ClearAllSavedDataSheet final : public QDialog {
 public:
  ClearAllSavedDataSheet(std::function<std::optional<std::string>()> onClear, QWidget* parent);

 private:
  QLabel* error_ = nullptr;
};

}  // namespace quorrel
