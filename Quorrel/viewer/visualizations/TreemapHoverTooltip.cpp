#include "Quorrel/viewer/visualizations/TreemapHoverTooltip.h"

namespace quorrel {

TreemapHoverTooltip::TreemapHoverTooltip(Clock& clock, Executor& mainQueue, std::function<void()> changed)
    : clock_(clock), mainQueue_(mainQueue), changed_(std::move(changed)) {}

TreemapHoverTooltip::~TreemapHoverTooltip() { timer_.cancel(); }

void TreemapHoverTooltip::cancelWait() {
  timer_.cancel();
  timer_ = {};
  pending_.reset();
  ++currentWait_;
}

void TreemapHoverTooltip::schedule(std::optional<std::string> text) {
  // Nothing changes while the text shown stays; but no text always ends a wait, so a tooltip
  // never appears for a tile the pointer has already left.
  if (text == shown_ && !pending_) {
    return;
  }
  cancelWait();
  if (shown_) {
    shown_.reset();
    changed_();
  }
  if (!text) {
    return;
  }
  pending_ = std::move(text);
  const std::uint64_t wait = currentWait_;
  timer_ = clock_.scheduleAfter(kDelay, [this, wait, alive = std::weak_ptr<const bool>(alive_)] {
    mainQueue_.post([this, wait, alive] {
      if (alive.expired() || wait != currentWait_ || !pending_) {
        return;
      }
      shown_ = std::move(pending_);
      pending_.reset();
      changed_();
    });
  });
}

}  // namespace quorrel
