/*
 * Creates the settings window on demand and reuses it: later requests only change its navigation
 * state, and the window swaps tabs in response.
 */
#include "Quorrel/settings/ui/SettingsWindowController.h"

#include <utility>

#include "Quorrel/settings/ui/SettingsWindow.h"
#include "Quorrel/widgets/ui/WindowPlacement.h"

namespace quorrel {

SettingsWindowController::SettingsWindowController(std::function<SettingsTabServices()> makeServices,
                                                   bool underTestHarness)
    : makeServices_(std::move(makeServices)), underTestHarness_(underTestHarness) {}

// Defined here because the header only forward-declares SettingsWindow, and the unique_ptr needs
// the full type to delete it.
SettingsWindowController::~SettingsWindowController() = default;

void SettingsWindowController::openSettings(std::optional<SettingsSection> section) {
  if (!window_) {
    window_ = std::make_unique<SettingsWindow>(makeServices_, section.value_or(SettingsSection::visualization));
  } else if (section) {
    window_->navigation().select(*section);
  }
  if (underTestHarness_) {
    return;
  }
  bringWindowToFront(*window_);
}

}  // namespace quorrel
