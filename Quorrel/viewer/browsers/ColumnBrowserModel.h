#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "Quorrel/search/InvestigationPresentationState.h"
#include "core/index/tree/IndexNode.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The browser's item for one node: the node, the path it was reached by, and where it sits in
// its parent's column (for the widget's parent lookups). The root's box has no parent.
struct ColumnBrowserNodeBox {
  IndexNode node;
  std::string path;
  const ColumnBrowserNodeBox* parent = nullptr;
  std::size_t row = 0;
};

// What the viewer gives the column browser on every update.
struct ColumnBrowserInputs {
  IndexNode parent{"", 0, Timestamp(), NodeKind::directory, std::nullopt};
  std::string parentPath;
  std::uint64_t snapshotVersion = 0;
  std::optional<std::string> selectedPath;
  InvestigationPathSet selectedPaths;
  InvestigationPresentationState investigation;
  int focusRequestID = 0;
};

// One row as the browser draws it.
struct ColumnBrowserRow {
  std::string title;  // "name   size"
  bool isSelected = false;  // in the viewer's selection: drawn on the accent at 0.28
  bool isDimmed = false;    // deemphasised by the filter: drawn in the tertiary text colour
  friend bool operator==(const ColumnBrowserRow&, const ColumnBrowserRow&) = default;
};

// The browser control as the model drives it. Main queue only.
class ColumnBrowserSurface {
 public:
  virtual ~ColumnBrowserSurface();
  // The selected item of each column, column zero first.
  virtual std::vector<const ColumnBrowserNodeBox*> selectedBoxes() const = 0;
  // Reloads from column zero, dropping the selection; `whileEmpty` runs while the browser holds
  // no item, so the boxes it showed may go.
  virtual void reloadColumnZero(const std::function<void()>& whileEmpty) = 0;
  // Selects the row at each level of `indexPath`, opening their columns; empty clears it.
  virtual void showSelection(const std::vector<std::size_t>& indexPath) = 0;
  virtual void focus() = 0;
};

// The logic of the column browser of a viewer's zoomed folder: the visible children of each
// folder in display order (cached per node, path and filter revision), one box per node, the
// rows' titles, the index path of the viewer's selection, and the decision on each update
// whether to reload from column zero, reload keeping the user's place by names, or only show
// the viewer's selection. Reloads and selection syncs run later, each as one posted task.
// Main queue only.
class ColumnBrowserModel : public std::enable_shared_from_this<ColumnBrowserModel> {
 public:
  using Box = ColumnBrowserNodeBox;
  enum class Reload { none, columnZero, incremental };

  static constexpr std::string_view partialMembershipToolTip =
      "Filter membership is partial. Refine the filter for complete Columns results.";

  static std::shared_ptr<ColumnBrowserModel> make(Executor& mainQueue, ColumnBrowserInputs inputs);

  // The surface the model drives; null detaches it (a pending task then changes only its flag).
  void attach(ColumnBrowserSurface* surface);
  // The first load: column zero, then the viewer's selection.
  void load();
  // Takes new inputs and reloads as they require.
  Reload update(ColumnBrowserInputs inputs);

  const Box& rootBox();
  // A missing item stands for the root.
  std::size_t numberOfChildren(const Box* item);
  // An index outside the list gives the root's box.
  const Box& child(const Box* item, std::size_t index);
  static bool isLeaf(const Box* item) { return item == nullptr || item->node.kind() != NodeKind::directory; }
  ColumnBrowserRow row(const Box& item) const;
  std::optional<std::string> toolTip() const;

  // The visible children of `node` at `path`, larger first, equal sizes in name order.
  const std::vector<IndexNode>& sortedChildren(const IndexNode& node, const std::string& path);
  // The rows to select to show `path`: empty for the parent itself, none outside it or past a
  // missing or hidden folder.
  std::optional<std::vector<std::size_t>> indexPath(std::string_view path);

  const std::string& parentPath() const { return inputs_.parentPath; }
  bool needsSelectionApply() const { return externalSelectionNeedsApply_; }
  bool isIncrementalReloadScheduled() const { return incrementalReloadScheduled_; }
  bool isSelectionSyncScheduled() const { return externalSelectionSyncScheduled_; }

 private:
  // Holds its node, so that a node's storage is never freed and its address reused while cached.
  struct CacheKey {
    IndexNode node;
    std::string path;
    std::uint64_t revision;
    friend bool operator==(const CacheKey& left, const CacheKey& right) {
      return left.node.isSameNode(right.node) && left.path == right.path && left.revision == right.revision;
    }
  };
  struct CacheKeyHash {
    std::size_t operator()(const CacheKey& key) const noexcept;
  };

  ColumnBrowserModel(Executor& mainQueue, ColumnBrowserInputs inputs);

  const Box& boxFor(const IndexNode& node, std::string path, const Box* parent, std::size_t row);
  bool keepsChild(const std::string& childPath) const;
  void clearCaches();
  void reloadColumnZero();
  void scheduleIncrementalReload();
  void scheduleSelectionSync();
  void reloadIncrementally();
  void syncSelection();

  Executor& mainQueue_;
  ColumnBrowserInputs inputs_;
  InvestigationPathSet desiredSelectedPaths_;
  ColumnBrowserSurface* surface_ = nullptr;
  std::unordered_map<CacheKey, std::vector<IndexNode>, CacheKeyHash> sortedChildrenCache_;
  std::unordered_map<const void*, const Box*> nodeBoxCache_;
  // Every box handed out since the last reload: the surface may still hold those the caches
  // forgot, until it reloads.
  std::vector<std::unique_ptr<Box>> boxes_;
  bool externalSelectionNeedsApply_ = true;
  bool incrementalReloadScheduled_ = false;
  bool externalSelectionSyncScheduled_ = false;
};

// A child's path: the parent's, "/" unless it already ends in one, and the name.
std::string joinColumnBrowserPath(std::string_view parentPath, std::string_view name);

}  // namespace quorrel
