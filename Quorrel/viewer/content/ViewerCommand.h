#pragma once

#include <array>
#include <string_view>

namespace quorrel {

// What the user can ask of the active viewer: the main menu's viewer items in menu order, then
// the keys the item menus show for moving the selection to the Trash or deleting it, which the
// window answers without an item of the main menu.
enum class ViewerCommand {
  saveCompletedScan,
  rescanNow,
  abortScan,
  back,
  forward,
  parentFolder,
  scanRoot,
  treemap,
  sunburst,
  largestFiles,
  columns,
  heatmap,
  growth,
  searchAndFilter,
  fileKinds,
  focusVisualization,
  focusFileList,
  quickLook,
  revealInFileManager,
  showInspector,
  changes,
  storageAccounting,
  ageSizeAnalysis,
  verifiedDuplicates,
  moveToTrash,
  deletePermanently,
};

inline constexpr std::size_t viewerCommandCount = 26;

struct ViewerCommandLabel {
  std::string_view title;
  std::string_view shortcut;  // portable key sequence text; empty: none
};

// The command's menu title and key.
constexpr ViewerCommandLabel viewerCommandLabel(ViewerCommand command) noexcept {
  constexpr std::array<ViewerCommandLabel, viewerCommandCount> labels{{
      {"Save Completed Scan\u2026", "Ctrl+S"},
      {"Re-scan Now", "Ctrl+R"},
      {"Abort Scan", "Ctrl+."},
      {"Back", "Ctrl+["},
      {"Forward", "Ctrl+]"},
      {"Parent Folder", "Ctrl+Up"},
      {"Scan Root", "Ctrl+Shift+Up"},
      {"Treemap", "Ctrl+1"},
      {"Sunburst", "Ctrl+2"},
      {"Largest Files", "Ctrl+3"},
      {"Columns", "Ctrl+4"},
      {"Heatmap", "Ctrl+5"},
      {"Growth", "Ctrl+6"},
      {"Search and Filter\u2026", "Ctrl+F"},
      {"File Kinds", "Ctrl+Alt+K"},
      {"Focus Visualization", "Ctrl+Alt+V"},
      {"Focus File List", "Ctrl+Alt+L"},
      {"Quick Preview", "Space"},
      {"Reveal in File Manager", "Ctrl+Alt+R"},
      {"Show Inspector", "Ctrl+I"},
      {"Changes", "Ctrl+Shift+C"},
      {"Storage Accounting", "Ctrl+Shift+D"},
      {"Age & Size Analysis", "Ctrl+Shift+Y"},
      {"Verified Duplicates", "Ctrl+Shift+U"},
      {"Move to Trash", "Ctrl+Backspace"},
      {"Delete Permanently\u2026", "Ctrl+Shift+Backspace"},
  }};
  return labels[static_cast<std::size_t>(command)];
}

}  // namespace quorrel
