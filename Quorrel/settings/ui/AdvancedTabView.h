#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "Quorrel/settings/AdvancedTabModel.h"
#include "Quorrel/settings/PrivacyDiagnosticsModel.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;

class QPushButton;

namespace quorrel {

// The Advanced tab: its list, or one sub-page in its place, and the two reset sheets, which
// belong to the list.
class AdvancedTabView final : public QWidget {
 public:
  AdvancedTabView(AdvancedTabServices services, PrivacyDiagnosticsModel::Services privacy, QWidget* parent = nullptr);
  ~AdvancedTabView() override;

  AdvancedTabModel& model() { return model_; }
  QWidget* page() const { return page_; }
  QDialog* sheet() const { return sheet_; }

 private:
  void refresh();
  QWidget* makePage();
  QWidget* makeList();
  void presentSheet();

  AdvancedTabModel model_;
  PrivacyDiagnosticsModel::Services privacy_;
  std::shared_ptr<UserDefaults> defaults_;
  std::optional<AdvancedSettingsDestination> shownDestination_;
  QWidget* page_ = nullptr;
  QCheckBox* alwaysShow_ = nullptr;
  QPushButton* forget_ = nullptr;
  QPointer<QDialog> sheet_;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
