#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "platform/format/RawValueEnum.h"

namespace quorrel {

// A scripted interface run: the one surface to bring up, the folders to use and a viewer size.
// The launch code is written against it; the shipped reader never yields one, so every launch
// of the shipped app is an ordinary one.
struct UITestLaunchConfiguration {
  enum class Scenario {
    settings,
    initialSetup,
    featureGuide,
    scanPicker,
    viewer,
    changes,
    coverage,
    fileKinds,
    inspector,
    analyticsInspector,
    statusMenu,
  };

  struct WindowSize {
    double width = 0;
    double height = 0;
    friend bool operator==(const WindowSize&, const WindowSize&) = default;
  };

  Scenario scenario = Scenario::settings;
  std::string supportDirectory;                  // in place of the product support folder
  std::optional<std::string> scanRoot;           // for scenarios that need a scan
  std::optional<WindowSize> viewerWindowSize;

  // The configuration of this process: always none in the shipped app.
  static std::optional<UITestLaunchConfiguration> current();
  static bool isPresentInEnvironment() { return current().has_value(); }

  friend bool operator==(const UITestLaunchConfiguration&, const UITestLaunchConfiguration&) = default;
};

template <>
struct RawValueNames<UITestLaunchConfiguration::Scenario> {
  static constexpr std::array<std::string_view, 11> names{
      "settings", "initial-setup", "feature-guide", "scan-picker", "viewer",     "changes",
      "coverage", "file-kinds",    "inspector",     "analytics-inspector",       "status-menu",
  };
};

}  // namespace quorrel
