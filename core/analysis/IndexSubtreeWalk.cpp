#include "core/analysis/IndexSubtreeWalk.h"

#include <span>

namespace quorrel {

const IndexNode* IndexSubtreeWalk::next() {
  if (pending_ != nullptr) {
    current_ = pending_;
    pending_ = nullptr;
    return current_;
  }
  if (current_ == nullptr) {
    return nullptr;
  }
  const std::span<const IndexNode> children = current_->children().entries();
  if (!children.empty()) {
    if (!path_.ends_with('/')) {
      path_.push_back('/');
    }
    frames_.push_back({children.data(), children.data() + children.size(), path_.size()});
  }
  while (!frames_.empty()) {
    Frame& frame = frames_.back();
    if (frame.nextChild != frame.endOfChildren) {
      current_ = frame.nextChild++;
      path_.resize(frame.parentPrefixLength);
      path_.append(current_->name().view());
      return current_;
    }
    frames_.pop_back();
  }
  current_ = nullptr;
  return nullptr;
}

}  // namespace quorrel
