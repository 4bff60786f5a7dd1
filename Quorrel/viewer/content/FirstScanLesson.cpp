/*
 * Keeps the lesson's progress in two stored settings and builds its sentences for each
 * visualization. The pending key goes from absent to true in arm() and to false in dismiss();
 * claim() adds the root key and dismiss() removes it. A window therefore shows the lesson only
 * after arm() and then claim() have run. The functions here write settings without posting the
 * change notice, which stays with the caller.
 */
#include "Quorrel/viewer/content/FirstScanLesson.h"

#include <algorithm>
#include <cctype>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {
namespace {

// Works byte by byte, so names can stand in the middle of a sentence. Going through unsigned char
// keeps std::tolower defined for bytes above 127.
std::string lessonLowercased(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(),
                 [](unsigned char character) { return static_cast<char>(std::tolower(character)); });
  return result;
}

}  // namespace

bool FirstScanLesson::arm(UserDefaults& settings, bool firstRunMarkerExists) {
  // Tests whether the key is present, not whether it is true: the false left by dismiss() blocks
  // arming as well.
  if (firstRunMarkerExists || settings.object(pendingKey).has_value()) {
    return false;
  }
  settings.set(pendingKey, DefaultsValue(true));
  return true;
}

bool FirstScanLesson::claim(UserDefaults& settings, const std::string& rootPath, bool isImportedSavedScan) {
  // A missing pending value fails like a false one. The first claim wins: once "/a" is stored, a
  // window on "/b" gets false, and so does a second window on "/a", although shows() is true for
  // that one.
  if (isImportedSavedScan || settings.boolValue(pendingKey) != true || settings.object(rootKey).has_value()) {
    return false;
  }
  settings.set(rootKey, DefaultsValue(rootPath));
  return true;
}

bool FirstScanLesson::shows(const UserDefaults& settings, const std::string& rootPath, bool isImportedSavedScan) {
  // Exact comparison: a root that differs by a trailing slash is another root.
  return !isImportedSavedScan && settings.boolValue(pendingKey) == true &&
         settings.stringValue(rootKey).value_or("") == rootPath;
}

void FirstScanLesson::dismiss(UserDefaults& settings) {
  // Stores false instead of removing the key, because arm() would take a missing key for a lesson
  // never armed and bring it back.
  settings.set(pendingKey, DefaultsValue(false));
  settings.remove(rootKey);
}

// The colour mode affects only the treemap and sunburst texts; the other kinds ignore it.
std::string FirstScanLesson::explanation(VisualizationKind kind, SemanticColorMode colorMode) {
  switch (kind) {
    case VisualizationKind::treemap:
      return "Area shows allocated file bytes. Color shows " + lessonLowercased(displayName(colorMode)) +
             "; use Color Legend for the key.";
    case VisualizationKind::sunburst: {
      // The sunburst cannot colour by growth or Watch activity; it shows file kinds instead.
      const bool shown = std::ranges::find(kSunburstSemanticColorModes, colorMode) != kSunburstSemanticColorModes.end();
      return "Slice width shows relative allocated size; rings show folder depth. Color shows " +
             lessonLowercased(displayName(shown ? colorMode : SemanticColorMode::fileKind)) +
             "; use Color Legend for the key.";
    }
    case VisualizationKind::leaderboard: return "Largest Files lists files by allocated size, with the biggest first.";
    case VisualizationKind::columns: return "Columns shows the folder hierarchy from left to right.";
    case VisualizationKind::heatmap:
      return "Darker Heatmap cells mean more allocated bytes within each folder row. Compare byte values across rows.";
    case VisualizationKind::growth:
      return "Growth compares two scans; saving a starting scan does not make a backup of your files.";
  }
  return {};
}

// The views point to string literals, so they stay valid for the whole run, unlike a view into the
// string that explanation() builds.
std::string_view FirstScanLesson::navigation(VisualizationKind kind) {
  switch (kind) {
    case VisualizationKind::treemap:
      return "Click to select. Double-click a folder to browse below. Right-click and choose Zoom to to focus the map.";
    case VisualizationKind::sunburst:
      return "Click to select. Double-click a folder to focus the rings on it. Up returns the file browser to its "
             "parent.";
    case VisualizationKind::leaderboard:
    case VisualizationKind::heatmap:
      return "Select an item to find it in the file browser below. Back restores your previous location.";
    case VisualizationKind::columns:
      return "Select a folder to open the next column; select a file to inspect it. Back restores your previous "
             "location.";
    case VisualizationKind::growth:
      return "Save a starting scan with Use This Scan, then choose File \u2192 Re-scan Now to see what grew or shrank.";
  }
  return {};
}

}  // namespace quorrel
