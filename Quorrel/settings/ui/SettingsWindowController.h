#pragma once

#include <functional>
#include <memory>
#include <optional>

#include "Quorrel/preferences/SettingsSection.h"
#include "Quorrel/settings/ui/SettingsTabServices.h"

namespace quorrel {

class SettingsWindow;

// The app's one settings window: made on the first request and kept until the app quits, so a
// closed window comes back on the section it was left on. Under the test harness the window is
// made but never shown.
class SettingsWindowController {
 public:
  SettingsWindowController(std::function<SettingsTabServices()> makeServices, bool underTestHarness);
  ~SettingsWindowController();

  // Shows the window at `section`, or at the section it shows already (Visuals the first time).
  void openSettings(std::optional<SettingsSection> section);

  // None before the first request.
  SettingsWindow* window() const { return window_.get(); }

 private:
  std::function<SettingsTabServices()> makeServices_;
  bool underTestHarness_;
  std::unique_ptr<SettingsWindow> window_;
};

}  // namespace quorrel
