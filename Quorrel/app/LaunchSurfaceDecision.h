#pragma once

#include <array>
#include <string_view>
#include <vector>

#include "Quorrel/app/ApplicationLaunchOrigin.h"
#include "Quorrel/guide/FeatureGuideTopic.h"
#include "platform/format/RawValueEnum.h"

namespace quorrel {

// The first window a launch shows, if any.
struct LaunchSurfaceDecision {
  enum class Kind {
    deferUntilFirstInteraction,  // nothing now; shown on the first status-menu or taskbar interaction
    recoveryScanLocationPicker,
    initialSetup,
    scanLocationPicker,
    featureGuide,  // `topics`, never empty
  };

  Kind kind = Kind::deferUntilFirstInteraction;
  std::vector<FeatureGuideTopic> topics;

  friend bool operator==(const LaunchSurfaceDecision&, const LaunchSurfaceDecision&) = default;
};

template <>
struct RawValueNames<LaunchSurfaceDecision::Kind> {
  static constexpr std::array<std::string_view, 5> names{
      "deferUntilFirstInteraction", "recoveryScanLocationPicker", "initialSetup", "scanLocationPicker", "featureGuide",
  };
};

// What the decision weighs, gathered by the delegate.
struct LaunchSurfaceInputs {
  ApplicationLaunchOrigin origin = ApplicationLaunchOrigin::launchServices;
  ApplicationLaunchTrigger trigger = ApplicationLaunchTrigger::user;
  bool isRecoverySession = false;
  bool firstRunMarkerExists = false;
  std::vector<FeatureGuideTopic> pendingTopics;
  bool automaticPromptsSuppressed = false;
  // A tray shows the status menu; without it a deferred window could never be asked for.
  bool statusMenuShows = true;
};

// A quiet launch (from a command line, or automatic) defers while the status menu shows; then Recovery Mode shows the
// picker, suppressed prompts the picker, a first run the initial setup, nothing new the picker,
// and otherwise the guide for the new topics.
LaunchSurfaceDecision decideLaunchSurface(const LaunchSurfaceInputs& inputs);

// The same without the quiet-launch row: what a deferred launch shows on its first interaction.
LaunchSurfaceDecision decideDeferredLaunchSurface(const LaunchSurfaceInputs& inputs);

}  // namespace quorrel
