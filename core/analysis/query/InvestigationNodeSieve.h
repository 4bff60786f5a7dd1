#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "core/analysis/IndexSubtreeWalk.h"
#include "core/analysis/query/InvestigationFilterMatcher.h"
#include "core/analysis/query/InvestigationNodeCollector.h"
#include "core/analysis/query/records/InvestigationQuery.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// Asks whether an evaluation was cancelled before every interval-th node a walk visits. Walks that
// run at once each have their own, sharing `stopped` so that one seeing the cancellation stops
// all at their next check.
class InvestigationCancellationCheck {
 public:
  InvestigationCancellationCheck(std::int64_t interval, const std::function<bool()>& isCancelled,
                                 std::atomic<bool>& stopped)
      : interval_(interval), untilCheck_(interval), isCancelled_(isCancelled), stopped_(stopped) {}

  // Counts a node about to be visited; true when the evaluation is cancelled.
  bool cancelledBeforeNext() {
    if (--untilCheck_ != 0) {
      return false;
    }
    untilCheck_ = interval_;
    if (stopped_.load(std::memory_order_relaxed) || isCancelled_()) {
      stopped_.store(true, std::memory_order_relaxed);
      return true;
    }
    return false;
  }

 private:
  std::int64_t interval_;
  std::int64_t untilCheck_;
  const std::function<bool()>& isCancelled_;
  std::atomic<bool>& stopped_;
};

// The filters and the collector of one evaluation, or of one share of a split one, applied node by
// node. A node's name is read only when a filter needs it, its extension and path only when a
// filter reads them, so most nodes of a large walk cost neither.
class InvestigationNodeSieve {
 public:
  InvestigationNodeSieve(const InvestigationQuery& query, double referenceSeconds);

  // Walks the subtree of `start`, reported under `path`, testing every node. The start is a walk's
  // start, or with `folder` a node lying in that folder of the collector. False when cancelled.
  bool walk(IndexNodeView start, std::string_view path, InvestigationCancellationCheck& check,
            std::optional<std::uint32_t> folder = std::nullopt);
  // Tests one node the caller visits itself, lying in `folder` (or the start of a walk), and
  // offers it when it passes.
  void take(IndexNodeView node, std::string_view path, std::uint32_t folder, bool isWalkStart);

  std::int64_t matched() const noexcept { return matched_; }
  std::int64_t visited() const noexcept { return visited_; }
  InvestigationNodeCollector& collector() noexcept { return collector_; }

 private:
  bool passes(InvestigationMatchView& match, IndexNodeView node, std::string_view path);

  std::optional<InvestigationFilterMatcher> include_;
  std::optional<InvestigationFilterMatcher> exclude_;
  InvestigationNodeCollector collector_;
  std::vector<std::uint32_t> folders_;  // while walking: the folders of the node's ancestors
  double referenceSeconds_;
  IndexSubtreeWalk::Order order_ = IndexSubtreeWalk::Order::byName;
  bool readsPath_ = false;
  bool readsExtension_ = false;
  std::int64_t matched_ = 0;
  std::int64_t visited_ = 0;
};

}  // namespace quorrel
