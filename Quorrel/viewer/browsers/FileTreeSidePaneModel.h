#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/viewer/browsers/FileTreeLanes.h"
#include "Quorrel/viewer/browsers/FileTreeListSettings.h"
#include "Quorrel/viewer/browsers/FileTreeRowModel.h"
#include "Quorrel/viewer/browsers/PathChain.h"
#include "Quorrel/viewer/browsers/PathChainAnimator.h"
#include "Quorrel/viewer/window/BrowserItemSelection.h"

namespace quorrel {

enum class FileTreeSidePanePlacement { side, bottom };

// What the viewer gives its file list on every update.
struct FileTreeSidePaneInputs {
  IndexNode parent{"", 0, Timestamp(), NodeKind::directory, std::nullopt};  // the listed folder
  std::string parentPath;
  std::string rootPath;
  std::string rootName;  // how the scan root is named in chains and lane headings (display text)
  std::optional<std::string> selectedPath;
  std::optional<BrowserItemSelection> itemSelection;
  InvestigationPresentationState investigation;
  std::shared_ptr<const InvestigationPathSet> aggregatedPaths = std::make_shared<const InvestigationPathSet>();
  std::int64_t aggregationRevision = 0;  // changes whenever aggregatedPaths does
  std::uint64_t snapshotVersion = 0;
  FileTreeSidePanePlacement placement = FileTreeSidePanePlacement::bottom;
};

// What the file list asks of the viewer.
struct FileTreeSidePaneActions {
  std::function<void(std::optional<std::string>)> setSelectedPath = {};
  std::function<void(BrowserItemSelection)> onItemSelectionChange = {};  // unset: selections go to setSelectedPath
  std::function<void(const std::string&)> onBrowse = {};                 // list that folder
  std::function<void(const std::string&)> onSidePaneZoom = {};           // a folder chosen in the chain
  std::function<void(const std::string&)> preview = {};                 // Space on the selection
};

// Ctrl stands where the desktop's other platform has Command.
struct FileTreeModifiers {
  bool shift = false;
  bool control = false;
  bool alt = false;
  bool meta = false;
};

enum class FileTreeKey { up, down, enter, space };

// What an empty list says, worded by the filter.
struct FileTreeEmptyListMessage {
  std::string title;
  std::optional<std::string> detail;
  std::string accessibilityLabel() const { return detail ? title + ". " + *detail : title; }
};

// The logic of a viewer's file list: rows built off the main queue, the selection rules of its
// clicks and keys, the lanes of the column-browser style, the path chain and the notices. The
// widget draws what it answers and forwards events. Keyboard moves apply on the main queue's
// next turn, clicks at once. Main queue only.
class FileTreeSidePaneModel {
 public:
  static constexpr std::string_view selectionScopeNoticeText =
      "The selected item is not part of the current file-list scope or filter.";

  FileTreeSidePaneModel(Executor& background, Executor& mainQueue, Clock& clock, FileTreeSidePaneActions actions);
  FileTreeSidePaneModel(const FileTreeSidePaneModel&) = delete;
  FileTreeSidePaneModel& operator=(const FileTreeSidePaneModel&) = delete;

  // New inputs: the rows are requested again when their key changed, and a new listed folder
  // moves the chain as `chain` plans it.
  void update(FileTreeSidePaneInputs inputs, const PathChainAnimationSettings& chain);
  void setSettings(const FileTreeListSettings& settings) { settings_ = settings; }
  void appear();
  // Stops the row build and the chain walk; the rows stay, and the next appearance builds again.
  void disappear();
  // Called when rows were adopted (the list's or a lane's) and when the chain moved.
  void setOnChange(std::function<void()> handler) { onChange_ = std::move(handler); }
  void setOnChainMoved(std::function<void(PathChainTransition)> handler) { onChainMoved_ = std::move(handler); }

  const FileTreeSidePaneInputs& inputs() const { return inputs_; }
  const FileTreeListSettings& settings() const { return settings_; }
  const std::vector<FileTreeRow>& rows() const { return rowModel_->rows(); }
  const FileTreeRowModel& rowModel() const { return *rowModel_; }
  std::vector<std::string> rowPaths() const;
  bool isListFocused() const { return listFocused_; }
  void setListFocused(bool focused) { listFocused_ = focused; }

  std::string chainPath() const { return chain_.chainPath(inputs_.parentPath); }
  std::vector<PathChainSegment> chainSegments() const;

  // Selection: the viewer's multi-item selection, else one built from the selected path.
  BrowserItemSelection effectiveSelection() const;
  bool isSelected(const std::string& path) const { return effectiveSelection().paths.contains(path); }
  void applySelection(BrowserItemSelection selection);
  // A click on `path` among `orderedPaths` (the list's rows, or the clicked lane's).
  void click(const std::string& path, std::span<const std::string> orderedPaths, FileTreeModifiers modifiers);
  // A double-click: a listed folder opens, anything else stays.
  void openRow(const std::string& path);
  // Answers whether the key was handled.
  bool handleTableKey(FileTreeKey key, FileTreeModifiers modifiers);
  bool handleLaneKey(FileTreeKey key, FileTreeModifiers modifiers);

  // The side list selects through these, so it cannot clear a selection it does not show.
  void selectInSideList(const std::optional<std::string>& path);

  std::optional<std::string> parentDirectoryEntryPath() const;
  FileTreeEmptyListMessage emptyListMessage() const;
  bool isInListScope(std::string_view path) const;
  std::optional<std::string> selectionScopeNotice() const;

  // The lanes down to the focused item, the listed folder first. Deeper lanes build their rows
  // off the main queue too, each under its own key, keeping their last rows meanwhile.
  std::vector<BottomBrowserColumn> bottomBrowserColumns();
  std::optional<std::string> laneFocusPath() const;

 private:
  void requestRows();
  FileTreeRowRequestKey keyFor(const std::string& path, const IndexNode& node) const;
  void applyOnNextTurn(BrowserItemSelection selection);
  bool preview(FileTreeModifiers modifiers);
  void changed() const;

  Executor& background_;
  Executor& mainQueue_;
  FileTreeSidePaneActions actions_;
  FileTreeSidePaneInputs inputs_;
  FileTreeListSettings settings_;
  std::shared_ptr<FileTreeRowModel> rowModel_;
  std::map<std::string, std::shared_ptr<FileTreeRowModel>> laneModels_;
  PathChainAnimator chain_;
  bool shown_ = false;
  bool listFocused_ = false;
  std::function<void()> onChange_;
  std::function<void(PathChainTransition)> onChainMoved_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);  // for the deferred keyboard moves
};

}  // namespace quorrel
