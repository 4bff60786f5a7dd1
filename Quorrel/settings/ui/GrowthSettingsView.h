#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

#include "Quorrel/settings/GrowthSettingsModel.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QMessageBox;
class QProgressBar;
class QPushButton;
class QSpinBox;

namespace quorrel {

// The Growth tab: when starting scans are saved, the limits of their history, how much room it
// takes, Clean Up Now and Delete All Growth History (after a confirmation).
class GrowthSettingsView final : public QWidget {
 public:
  explicit GrowthSettingsView(GrowthSettingsModel::Services services, QWidget* parent = nullptr);
  ~GrowthSettingsView() override;

  GrowthSettingsModel& model() { return *model_; }
  // The delete confirmation while it is shown.
  QMessageBox* deleteConfirmation() const { return confirmation_; }

 private:
  QWidget* makeHistoryGroup();
  QWidget* makeStorageGroup();
  void confirmDeleteAll();
  void refresh();

  std::shared_ptr<GrowthSettingsModel> model_;
  QLabel* blockedCaption_ = nullptr;
  QCheckBox* automaticBaseline_ = nullptr;
  QSpinBox* retention_ = nullptr;
  QSpinBox* budget_ = nullptr;
  QComboBox* maximumAge_ = nullptr;
  QLabel* automaticCaption_ = nullptr;
  QLabel* usage_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QWidget* errorRow_ = nullptr;
  QLabel* error_ = nullptr;
  QPushButton* cleanUp_ = nullptr;
  QPushButton* deleteAll_ = nullptr;
  QPointer<QMessageBox> confirmation_;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
