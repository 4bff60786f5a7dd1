#pragma once

#include <QWidget>

#include <vector>

#include "Quorrel/settings/SettingsNavigationState.h"
#include "platform/observation/ObservationToken.h"

namespace quorrel {

class SettingsSidebarRow;

// The settings window's column of sections. A click selects a row's section; Up and Down on the
// focused row select and focus its neighbour, stopping at either end.
class SettingsSidebar final : public QWidget {
 public:
  static constexpr int width = 190;

  SettingsSidebar(SettingsNavigationState& navigation, QWidget* parent = nullptr);
  ~SettingsSidebar() override;

  SettingsSidebarRow* row(SettingsSection section) const;

 private:
  void refresh();

  SettingsNavigationState& navigation_;
  std::vector<SettingsSidebarRow*> rows_;
  ObservationToken selectionChanged_;
};

}  // namespace quorrel
