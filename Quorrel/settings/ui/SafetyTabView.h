#pragma once

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Quorrel/settings/SafetyTabModel.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QLabel;

class QVBoxLayout;

namespace quorrel {

// The Safety tab: the Read-Only Mode switch and the paused scan locations, each with its
// evidence and actions; confirmations are window-modal message boxes.
class SafetyTabView final : public QWidget {
 public:
  SafetyTabView(std::unique_ptr<SafetyTabModel> model, QWidget* parent = nullptr);
  ~SafetyTabView() override;

  SafetyTabModel& model() { return *model_; }
  // The confirmation shown now, if any.
  QMessageBox* confirmation() const { return confirmation_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();
  void rebuildLocations();
  QWidget* makeLocationRow(const SafetyPausedLocationRow& row);
  void showConfirmation();

  std::unique_ptr<SafetyTabModel> model_;
  QCheckBox* readOnly_ = nullptr;
  QWidget* readOnlyStatus_ = nullptr;
  QVBoxLayout* readOnlyStatusRow_ = nullptr;
  QWidget* issue_ = nullptr;
  QVBoxLayout* issueRow_ = nullptr;
  QWidget* locations_ = nullptr;
  QVBoxLayout* locationsColumn_ = nullptr;
  QPointer<QMessageBox> confirmation_;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
