#pragma once

#include <QImage>

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>
#include <string_view>

#include "Quorrel/app/UITestLaunchConfiguration.h"

namespace quorrel {

// How a surface is named on the command line: `--scenario NAME` (a UI-test launch scenario),
// `--widget NAME` or `--dialog NAME` (one piece of a window, on its own).
enum class ShotForm { scenario, widget, dialog };

std::string_view optionOf(ShotForm form);

// How the viewer scenario sets its window up once the scan is done.
struct ViewerShotSettings {
  enum class State { live, scanning, aborted, unavailable };  // scanning: the finished tree shown as still coming in
  std::optional<std::string> visualization;  // a kind's wire name, or "icicle" (no kind selects it)
  bool viewOnly = false;                     // `--view-only`: the visualisation alone, at `--size`
  std::optional<std::string> zoom;
  std::vector<std::string> select;  // one item, or several as a browser selection
  State state = State::live;
  std::optional<std::string> filter;      // a file holding the investigation filter to apply, in JSON
  std::optional<std::string> filterMode;  // its display mode's raw value; highlightOnly when absent
  // The treemap's colouring and overlays: a colour mode's raw value, the legend shown, a file
  // kind lit, the free-space tile shown and the other-used-space tile hidden (the app's defaults
  // are the other way round), and the pointer resting at a point.
  std::optional<std::string> colorMode;
  bool legend = false;
  std::optional<std::string> category;
  bool freeSpace = false;
  bool hideOtherUsed = false;
  std::optional<std::pair<double, double>> hover;
  // A second root opened after the first through the app's coordinator, in its shared window
  // unless `separateWindows`; `listWindows` prints the titles of the viewer windows left open.
  std::optional<std::string> thenOpen;
  bool separateWindows = false;
  bool listWindows = false;
  bool saveStartingScan = false;  // saves the completed scan as its starting scan before the shot
  bool readOnly = false;                    // `--read-only`: Read-Only Mode on
  std::optional<std::string> contextMenu;   // `--context-menu PATH`: that item's menu, open
  std::optional<std::string> leaderboardDesign;  // `--leaderboard-design table|bars`
  std::optional<std::string> fileKind;  // `--file-kind KIND`: the File Kinds panel listing that kind
  std::optional<std::string> fileList;           // `--file-list details|columns`: the file list's style
  std::optional<std::string> fileListPlacement;  // `--file-list-placement bottom|side`
  int makeChanges = 0;  // `--make-changes N`: the changes scenario's changes under the root
  std::optional<std::string> menu;          // `--menu TITLE`: that menu of the main menu bar, open
  bool lesson = false;       // `--lesson`: the first-scan lesson armed for this root
  bool diagnostics = false;  // `--diagnostics`: the developer diagnostics, redraw timing and memory on
  bool watchTiming = false;  // `--watch-timing`: the status line's Watch timing details, open
  // The viewer's Age & Size window drawn in place of the viewer, with the grid measuring
  // `--metric` (a metric's raw value; allocated bytes when absent).
  bool ageSize = false;
  std::optional<std::string> ageSizeMetric;
  // The viewer's Search & Filter window drawn in place of the viewer: `--quick-filter ID` applied,
  // `--naming-sheet save|rename` open with `--naming-text TEXT` typed.
  bool searchFilter = false;
  std::optional<std::string> quickFilter;
  std::optional<std::string> namingSheet;
  std::optional<std::string> namingText;
};

// The item a confirmation dialog asks about: `--target PATH`, and `--reclaim BYTES` the size the
// scan saw under it (none: unknown).
struct DialogShotSettings {
  std::string target = "/home/user/Old Photos";
  std::optional<std::int64_t> reclaimBytes;
};

// How the storage panels are drawn: `--color-blind` (the colour-blind palette), `--expanded`
// (details shown).
struct StorageShotSettings {
  bool colorBlind = false;
  bool expanded = false;
};

// The duplicates window: `--duplicates-run` runs a search of the root before the shot;
// `--duplicates-state running|detail|picker` shows a search held running, the copies of a
// hard-linked group with one link selected, or a second volume in the search.
struct DuplicatesShotSettings {
  bool run = false;
  std::string state;
};

// What a surface is drawn from: the launch configuration built from the command line.
struct ShotRequest {
  UITestLaunchConfiguration configuration;
  std::string state = {};  // `--state`: which of the surface's states, empty for its first
  ViewerShotSettings viewer;
  std::optional<std::string> previewFile;  // the item the preview panel shows
  DialogShotSettings dialog = {};
  std::string surfaceMode = {};  // `--placement`: where the surface is shown, empty for its first place
  std::optional<std::string> volumesFile;  // `--volumes`: the mounted volumes a picker or rail lists
  StorageShotSettings storage = {};
  std::optional<std::string> savedScanFile = {};  // `--saved-scan FILE`
  DuplicatesShotSettings duplicates = {};
  std::string section = {};  // `--section NAME`: the settings window's section, empty for General
};

// The picture of one surface, at the application's scale and in its palette, or why it could
// not be drawn.
using ShotRender = std::expected<QImage, std::string> (*)(const ShotRequest& request);

struct RegisteredShot {
  ShotForm form;
  std::string_view name;
  ShotRender render;
};

// Every surface the tool can draw, one line each.
std::span<const RegisteredShot> registeredShots();
const RegisteredShot* findRegisteredShot(ShotForm form, std::string_view name);

}  // namespace quorrel
