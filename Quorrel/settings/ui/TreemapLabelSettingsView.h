/*
 * Joins two stepper rows and one settings model in a group box, for the minimum tile width and the
 * text size of filename labels.
 */
#pragma once

#include <QGroupBox>

#include <memory>

#include "Quorrel/settings/TreemapLabelSettingsModel.h"

namespace quorrel {

class SettingsStepperRow;

// The "Treemap labels" group of the Visualization tab.
class TreemapLabelSettingsView final : public QGroupBox {
 public:
  TreemapLabelSettingsView(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);

  // Reads both keys again.
  void refresh();

  SettingsStepperRow* minimumWidthRow() const { return minimumWidth_; }
  SettingsStepperRow* fontSizeRow() const { return fontSize_; }

 private:
  // `stepper` must outlive the row, whose click handler refers to it.
  SettingsStepperRow* makeRow(std::string_view title, const TreemapLabelSettingsModel::Stepper& stepper,
                              const char* name, std::string_view help);

  TreemapLabelSettingsModel model_;
  // Both rows are owned by Qt as children of the group.
  SettingsStepperRow* minimumWidth_ = nullptr;
  SettingsStepperRow* fontSize_ = nullptr;
};

}  // namespace quorrel
