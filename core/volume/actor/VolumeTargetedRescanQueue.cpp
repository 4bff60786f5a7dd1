/*
 * Holds the state behind the subtree rescans. A path waits until takePending hands it out, then
 * counts as in flight from beginRescan to endRescan, and changes met below it meanwhile go to the
 * replay buffer. The loop is known by a generation number, which lets a late callback of a
 * cancelled loop be told from one of the current loop.
 */
#include "core/volume/actor/VolumeTargetedRescanQueue.h"

#include <algorithm>

#include "core/volume/recovery/TargetedRescanRoots.h"

namespace quorrel {
namespace {

bool liesInRescannedSubtree(std::string_view path, std::string_view root) {
  // With root "/a/b" this accepts "/a/b" and "/a/b/c" but not "/a/bc", where the character after
  // the prefix is no slash.
  if (path == root) {
    return true;
  }
  // A root such as "/" already ends in the separator; the test below would look for a second one
  // and miss "/a".
  if (!root.empty() && root.back() == '/') {
    return path.starts_with(root);
  }
  return path.size() > root.size() && path.starts_with(root) && path[root.size()] == '/';
}

}  // namespace

VolumeTargetedRescanQueue::VolumeTargetedRescanQueue(std::string rootPath) : rootPath_(std::move(rootPath)) {}

VolumeTargetedRescanQueue::~VolumeTargetedRescanQueue() {
  if (debounce_) {
    (void)debounce_->tryCancel();
  }
}

// A waiting set holding the scan root stands for a full recovery, which the loop requests.
void VolumeTargetedRescanQueue::add(const std::vector<std::string>& paths) {
  if (!paths.empty()) {
    pending_ = TargetedRescanRoots::merge(std::move(pending_), paths, inFlight_, rootPath_, rootLimit);
  }
}

std::vector<std::string> VolumeTargetedRescanQueue::takePending() {
  std::vector<std::string> paths = std::exchange(pending_, {});
  std::ranges::sort(paths);
  return paths;
}

bool VolumeTargetedRescanQueue::covers(const std::string& path, bool orWaiting) const {
  auto coversPath = [&](const std::string& root) { return TargetedRescanRoots::liesIn(path, root); };
  return std::ranges::any_of(inFlight_, coversPath) || (orWaiting && std::ranges::any_of(pending_, coversPath));
}

void VolumeTargetedRescanQueue::beginRescan(const std::string& path) {
  inFlight_.push_back(path);
  buffered_.removeAll();
  progress_.reset();
}

void VolumeTargetedRescanQueue::endRescan(const std::string& path) {
  // clear may have emptied the list while the rescan still ran, so a missing path is accepted.
  if (const auto found = std::ranges::find(inFlight_, path); found != inFlight_.end()) {
    inFlight_.erase(found);
  }
  progress_.reset();
}

bool VolumeTargetedRescanQueue::bufferDuringRescans(const std::vector<FSDelta>& deltas) {
  if (inFlight_.empty()) {
    return false;
  }
  for (const FSDelta& delta : deltas) {
    if (std::ranges::any_of(inFlight_, [&](const std::string& root) { return liesInRescannedSubtree(delta.path, root); })) {
      buffered_.add(delta);
    }
  }
  return buffered_.overflowed();
}

std::optional<std::uint64_t> VolumeTargetedRescanQueue::startLoop() {
  if (loopRunning_ || pending_.empty()) {
    return std::nullopt;
  }
  loopRunning_ = true;
  return loopGeneration_;
}

void VolumeTargetedRescanQueue::endLoop(std::uint64_t generation) {
  // After cancelLoop moves the generation from 3 to 4, endLoop(3) does nothing, so an old loop
  // cannot end its successor.
  if (generation == loopGeneration_) {
    loopRunning_ = false;
    debounce_.reset();
  }
}

void VolumeTargetedRescanQueue::cancelLoop() {
  loopGeneration_ += 1;
  if (debounce_) {
    (void)debounce_->tryCancel();
    debounce_.reset();
  }
  loopRunning_ = false;
  stop_.request_stop();
  // A stop source cannot be rearmed. Tokens already handed out stay stopped, and the next loop
  // gets fresh ones.
  stop_ = std::stop_source();
}

void VolumeTargetedRescanQueue::clear() {
  pending_.clear();
  inFlight_.clear();
  skipsNextDebounce_ = false;
  buffered_.removeAll();
  progress_.reset();
}

}  // namespace quorrel
