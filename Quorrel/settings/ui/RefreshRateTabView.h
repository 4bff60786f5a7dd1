/*
 * Declares a widget that owns its RefreshRateTabModel, passes the user's edits to it and rereads
 * it on change.
 */
#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/settings/RefreshRateTabModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationToken.h"

class QButtonGroup;
class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QSpinBox;

namespace quorrel {

// The Refresh Rate tab: the refresh-rate radios and the post-scan Watch pacing.
class RefreshRateTabView final : public QWidget {
 public:
  explicit RefreshRateTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);
  ~RefreshRateTabView() override;

  RefreshRateTabModel& model() { return *model_; }

 private:
  void refresh();

  std::unique_ptr<RefreshRateTabModel> model_;
  QButtonGroup* rates_ = nullptr;
  QCheckBox* adaptive_ = nullptr;
  QDoubleSpinBox* minimumInterval_ = nullptr;
  QSpinBox* samples_ = nullptr;
  QLabel* samplesLabel_ = nullptr;
  QLabel* caption_ = nullptr;
  // Declared after model_, so it is destroyed before it: members go in reverse order, and the
  // token never outlives the model it came from.
  ObservationToken modelChanged_;
};

}  // namespace quorrel
