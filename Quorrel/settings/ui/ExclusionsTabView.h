#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/settings/ExclusionsTabModel.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationToken.h"

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace quorrel {

// The Exclusions tab: the system rules with a remove button each and Reset Defaults, the user's
// patterns with a field to add one, and the coverage display switch.
class ExclusionsTabView final : public QWidget {
 public:
  explicit ExclusionsTabView(std::shared_ptr<UserDefaults> defaults, QWidget* parent = nullptr,
                             const ExclusionsTabModel::RuleApplies& ruleApplies =
                                 ExclusionsTabModel::ruleCanMatchOnThisSystem);
  ~ExclusionsTabView() override;

  ExclusionsTabModel& model() { return *model_; }

 private:
  QWidget* makeSystemRules();
  QWidget* makeCustomPatterns();
  QWidget* makeRuleRow(const SettingsStore::BuiltInExclusionRule& rule, QWidget* parent);
  void refresh();
  void rebuildRules();

  std::unique_ptr<ExclusionsTabModel> model_;
  QVBoxLayout* rules_ = nullptr;
  std::optional<std::size_t> shownRuleCount_;
  QPushButton* resetDefaults_ = nullptr;
  QListWidget* patterns_ = nullptr;
  std::vector<std::string> shownPatterns_;
  QLineEdit* draft_ = nullptr;
  QToolButton* add_ = nullptr;
  QToolButton* remove_ = nullptr;
  QCheckBox* includeExpected_ = nullptr;
  ObservationToken modelChanged_;
};

}  // namespace quorrel
