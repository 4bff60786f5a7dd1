#pragma once

#include <QWidget>

#include <memory>

#include "Quorrel/settings/DebugTabModel.h"
#include "Quorrel/settings/PrivacyDiagnosticsModel.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorrel {

// The button back to the Advanced list, the same on every sub-page.
QPushButton* makeAdvancedBackButton(QWidget* parent);

// Privacy & Diagnostics: the update and analytics switches and the local analytics data box.
class PrivacyDiagnosticsPage final : public QWidget {
 public:
  PrivacyDiagnosticsPage(PrivacyDiagnosticsModel::Services services, QWidget* parent = nullptr);
  ~PrivacyDiagnosticsPage() override;

  PrivacyDiagnosticsModel& model() { return model_; }
  QPushButton* backButton() const { return back_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void refresh();

  PrivacyDiagnosticsModel model_;
  QPushButton* back_ = nullptr;
  QCheckBox* automaticChecks_ = nullptr;
  QCheckBox* analytics_ = nullptr;
  QVBoxLayout* rows_ = nullptr;
  QPushButton* clear_ = nullptr;
  ObservationToken modelChanged_;
};

// Scan Diagnostics: what the Memory Timeline shows, with buttons to open it and its help.
class ScanDiagnosticsPage final : public QWidget {
 public:
  explicit ScanDiagnosticsPage(QWidget* parent = nullptr);
  QPushButton* backButton() const { return back_; }

 private:
  QPushButton* back_ = nullptr;
};

// Developer Diagnostics: the debug switch and the viewer diagnostics it enables.
class DebugTabView final : public QWidget {
 public:
  DebugTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr);
  QPushButton* backButton() const { return back_; }

 private:
  DebugTabModel model_;
  QPushButton* back_ = nullptr;
};

}  // namespace quorrel
