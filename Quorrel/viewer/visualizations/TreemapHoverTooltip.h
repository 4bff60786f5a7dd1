#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/dispatch/Clock.h"
#include "platform/dispatch/DelayedTask.h"
#include "platform/dispatch/Executor.h"

namespace quorrel {

// The treemap's hover tooltip: a text is shown once the pointer has rested on one tile for a
// second; another tile, no tile or leaving the view hides it at once. A wait that was superseded
// never shows its text, even when its timer already fired. Main queue only.
class TreemapHoverTooltip {
 public:
  static constexpr std::chrono::seconds kDelay{1};

  // `changed` is told whenever the shown text changes.
  TreemapHoverTooltip(Clock& clock, Executor& mainQueue, std::function<void()> changed);
  ~TreemapHoverTooltip();
  TreemapHoverTooltip(const TreemapHoverTooltip&) = delete;
  TreemapHoverTooltip& operator=(const TreemapHoverTooltip&) = delete;

  // The text of the tile under the pointer now; none when there is none or the pointer left.
  void schedule(std::optional<std::string> text);
  const std::optional<std::string>& shownText() const { return shown_; }
  bool isWaiting() const { return pending_.has_value(); }

 private:
  void cancelWait();

  Clock& clock_;
  Executor& mainQueue_;
  std::function<void()> changed_;
  std::optional<std::string> shown_;
  std::optional<std::string> pending_;
  DelayedTask timer_;
  // Each wait has a number; a timer's reply that is not the current wait's is dropped.
  std::uint64_t currentWait_ = 0;
  // Replies hold it weakly: one arriving after the tooltip is gone finds it expired.
  std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace quorrel
