#pragma once

#include <QWidget>

#include <functional>

#include "Quorrel/settings/SettingsNavigationState.h"
#include "Quorrel/settings/ui/SettingsTabServices.h"
#include "platform/observation/ObservationToken.h"

class QScrollArea;

namespace quorrel {

class SettingsSidebar;

// The "Quorrel Settings" window: the sidebar of sections beside the selected section's tab,
// which is made afresh each time its section is shown. Closing only hides the window.
class SettingsWindow final : public QWidget {
 public:
  static constexpr int defaultWidth = 780;
  static constexpr int defaultHeight = 560;

  // `makeServices` is asked again for each tab, so a tab never holds on to a part of the app
  // that went away since the window was made.
  SettingsWindow(std::function<SettingsTabServices()> makeServices, SettingsSection section, QWidget* parent = nullptr);
  ~SettingsWindow() override;

  SettingsNavigationState& navigation() { return navigation_; }
  SettingsSidebar& sidebar() const { return *sidebar_; }
  // The tab shown now.
  QWidget* tab() const;

 private:
  void showSelectedTab();

  std::function<SettingsTabServices()> makeServices_;
  SettingsNavigationState navigation_;
  SettingsSidebar* sidebar_ = nullptr;
  QScrollArea* content_ = nullptr;
  ObservationToken selectionChanged_;
};

}  // namespace quorrel
