#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>

#include "Quorrel/viewer/window/SelectionSizeSummary.h"
#include "core/index/tree/IndexNode.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// What the selection summary bar says: how many items are selected and what they take on disk.
// Each new request (a different set of paths, or a new published version) measures again on the
// background executor, so the main queue never walks the tree; the superseded measurement is
// stopped, and only the result of the current request is ever shown. Main queue only; results
// come back as posted tasks.
class SelectionSummaryBarModel {
 public:
  using GroupedCount = std::function<std::string(std::int64_t)>;

  struct Request {
    SelectionPathSet paths;
    std::uint64_t version = 0;

    friend bool operator==(const Request&, const Request&) = default;
  };

  static constexpr std::string_view help =
      "Size on disk is the allocation measured for the selected items. A folder includes its contents; "
      "overlapping selections are counted once. Shared blocks and snapshots can mean deleting these items frees "
      "less space.";

  // `changed` runs on the main queue whenever a measurement lands.
  SelectionSummaryBarModel(Executor& mainQueue, Executor& background, std::function<void()> changed);
  ~SelectionSummaryBarModel();
  SelectionSummaryBarModel(const SelectionSummaryBarModel&) = delete;
  SelectionSummaryBarModel& operator=(const SelectionSummaryBarModel&) = delete;

  // The bar's inputs. The snapshot and root are not part of the request: a new snapshot of the
  // same version measures nothing again.
  void update(const SelectionPathSet& paths, const std::optional<IndexNode>& snapshot,
              const std::string& rootPath, std::uint64_t snapshotVersion, bool isScanning);

  bool hasSelection() const { return !request_.paths.empty(); }
  // "Select items to see their disk usage", "1 item selected", "1,500 items selected".
  std::string countText(const GroupedCount& groupedCount) const;
  // "Calculating size…" until the current request is measured, then "<size> on disk" (" so far"
  // while scanning), or "Size unavailable". None without a selection.
  std::optional<std::string> sizeText() const;

 private:
  void measure(const std::optional<IndexNode>& snapshot, const std::string& rootPath);

  Executor& mainQueue_;
  Executor& background_;
  std::function<void()> changed_;
  Request request_;
  bool isScanning_ = false;
  std::optional<Request> completedRequest_;
  std::optional<SelectionSizeSummary> summary_;
  std::stop_source running_;
  // Posted results hold this weakly, so one that lands after the bar is gone does nothing.
  std::shared_ptr<SelectionSummaryBarModel*> self_ = std::make_shared<SelectionSummaryBarModel*>(this);
};

}  // namespace quorrel
