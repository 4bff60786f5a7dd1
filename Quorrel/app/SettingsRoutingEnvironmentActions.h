#pragma once

#include <functional>
#include <memory>

namespace quorrel {

// What the panes inside a window call to open a section of the settings window. Each viewer
// window makes its own once (forViewerWindow); where no window supplies one, the shared default
// does nothing. Two values are the same only when they are the same object.
class SettingsRoutingEnvironmentActions {
 public:
  std::function<void()> openExclusionsAction;

  // Calls the action when there is one.
  void openExclusions() const;

  // The actions of a viewer window: opening the exclusions posts the request to open the
  // settings window at its "exclusions" section, which the app delegate answers.
  static std::shared_ptr<SettingsRoutingEnvironmentActions> forViewerWindow();
  static const std::shared_ptr<const SettingsRoutingEnvironmentActions>& sharedDefault();
};

}  // namespace quorrel
