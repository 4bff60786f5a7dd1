#pragma once

#include <string>
#include <string_view>

#include "Quorrel/preferences/SemanticColorMode.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/VisualizationKind.h"

namespace quorrel {

class UserDefaults;

// The short lesson on reading a first scan, and its life in two stored settings: armed once
// after the first onboarding, claimed by the first viewer window that appears (its root), shown
// in every window of exactly that root, in this and later launches, until dismissed for good.
// Whoever changes the two settings posts settings_notifications::firstScanLessonChanged, so that
// every window follows. Qt-free.
class FirstScanLesson {
 public:
  static constexpr std::string_view pendingKey = settings::firstScanLessonPendingKey;
  static constexpr std::string_view rootKey = settings::firstScanLessonRootKey;
  static constexpr std::string_view helpAnchor = "visualizations";

  static constexpr std::string_view heading = "Read your first scan";
  static constexpr std::string_view moreHelpTitle = "More help";
  static constexpr std::string_view moreHelpHelp = "Open Help for reading the map and browsing folders";
  static constexpr std::string_view dismissHelp = "Dismiss this lesson; you can find these instructions in Help";
  static constexpr std::string_view dismissAccessibilityLabel = "Dismiss first scan lesson";

  // After the first onboarding with no first-run marker: arms the lesson unless the pending key
  // has ever been stored, so a dismissed lesson never comes back. True when it armed.
  static bool arm(UserDefaults& settings, bool firstRunMarkerExists);
  // A window appearing claims an armed, unclaimed lesson for its root; saved scans never do.
  // True when it claimed.
  static bool claim(UserDefaults& settings, const std::string& rootPath, bool isImportedSavedScan);
  static bool shows(const UserDefaults& settings, const std::string& rootPath, bool isImportedSavedScan);
  static void dismiss(UserDefaults& settings);

  // How to read the kind in that colour mode, and how to move around in it.
  static std::string explanation(VisualizationKind kind, SemanticColorMode colorMode);
  static std::string_view navigation(VisualizationKind kind);
};

}  // namespace quorrel
