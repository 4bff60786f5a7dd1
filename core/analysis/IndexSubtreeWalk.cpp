#include "core/analysis/IndexSubtreeWalk.h"

#include <algorithm>

namespace quorrel {

std::optional<IndexNodeView> IndexSubtreeWalk::next() {
  if (pending_) {
    current_ = pending_;
    pending_.reset();
    return current_;
  }
  if (!current_) {
    return std::nullopt;
  }
  const IndexNodeChildren& children = current_->children();
  if (!children.empty()) {
    frames_.push_back({children.begin(), children.end(), 0});
  }
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    if (frame.nextChild != frame.endOfChildren) {
      current_ = *frame.nextChild++;
      builtLevels_ = std::min(builtLevels_, frames_.size() - 1);  // this level's name changed
      return current_;
    }
    frames_.pop_back();
  }
  current_.reset();
  return std::nullopt;
}

std::string_view IndexSubtreeWalk::path() {
  path_.resize(builtLevels_ == 0 ? startPathLength_ : frames_[builtLevels_ - 1].pathLength);
  for (; builtLevels_ < frames_.size(); ++builtLevels_) {
    if (!path_.ends_with('/')) {
      path_.push_back('/');
    }
    Frame& frame = frames_[builtLevels_];
    path_.append(frame.nextChild[-1].name());
    frame.pathLength = path_.size();
  }
  return path_;
}

}  // namespace quorrel
