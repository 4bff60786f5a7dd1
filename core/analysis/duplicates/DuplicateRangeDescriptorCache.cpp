#include "core/analysis/duplicates/DuplicateRangeDescriptorCache.h"

#include <algorithm>

#include "core/analysis/duplicates/DuplicateFileOpening.h"

namespace quorrel {

std::expected<DuplicateContentDigest, DuplicateFileReaderError> DuplicateRangeDescriptorCache::withDescriptor(
    const DuplicatePathObservation& observation, std::size_t bufferBytes, const Read& read) {
  std::shared_ptr<const FileDescriptor> descriptor = cachedDescriptor(observation);
  if (!descriptor) {
    auto opened = openVerifiedDuplicateDescriptor(observation);
    if (!opened) {
      return std::unexpected(opened.error());
    }
    descriptor = keepOpened(observation, std::move(*opened));
  }
  Buffer buffer = takeBuffer(bufferBytes);
  auto answer = read(descriptor->get(), std::span(buffer.bytes.get(), bufferBytes));
  giveBack(std::move(buffer));
  return answer;
}

// The cached descriptor, or nothing after making room for the one the caller will open.
std::shared_ptr<const FileDescriptor> DuplicateRangeDescriptorCache::cachedDescriptor(
    const DuplicatePathObservation& observation) {
  std::shared_ptr<const FileDescriptor> evicted;  // closed once the lock is released
  const std::scoped_lock hold(lock_);
  const auto found = descriptors_.find(observation.identity);
  if (found != descriptors_.end()) {
    byRecentUse_.splice(byRecentUse_.begin(), byRecentUse_, found->second);
    return found->second->descriptor;
  }
  if (descriptors_.size() >= maximumDescriptors) {
    evicted = evictLeastRecentlyUsedLocked();
  }
  return nullptr;
}

// Caches a descriptor opened outside the lock; when another thread cached the same file meanwhile,
// that one is used and this one closed.
std::shared_ptr<const FileDescriptor> DuplicateRangeDescriptorCache::keepOpened(
    const DuplicatePathObservation& observation, FileDescriptor opened) {
  auto descriptor = std::make_shared<const FileDescriptor>(std::move(opened));
  std::shared_ptr<const FileDescriptor> evicted;  // closed once the lock is released
  const std::scoped_lock hold(lock_);
  const auto found = descriptors_.find(observation.identity);
  if (found != descriptors_.end()) {
    byRecentUse_.splice(byRecentUse_.begin(), byRecentUse_, found->second);
    return found->second->descriptor;
  }
  if (descriptors_.size() >= maximumDescriptors) {
    evicted = evictLeastRecentlyUsedLocked();
  }
  byRecentUse_.push_front({observation.identity, descriptor});
  descriptors_.emplace(observation.identity, byRecentUse_.begin());
  return descriptor;
}

std::shared_ptr<const FileDescriptor> DuplicateRangeDescriptorCache::evictLeastRecentlyUsedLocked() {
  if (byRecentUse_.empty()) {
    return nullptr;
  }
  auto evicted = std::move(byRecentUse_.back().descriptor);
  descriptors_.erase(byRecentUse_.back().identity);
  byRecentUse_.pop_back();
  return evicted;
}

// An idle buffer of at least `bytes`, or a new one of exactly `bytes` in place of the largest idle
// one that is too small.
DuplicateRangeDescriptorCache::Buffer DuplicateRangeDescriptorCache::takeBuffer(std::size_t bytes) {
  {
    const std::scoped_lock hold(lock_);
    const auto fitting =
        std::ranges::find_if(idleBuffers_, [bytes](const Buffer& buffer) { return buffer.capacity >= bytes; });
    const auto chosen = fitting != idleBuffers_.end() ? fitting : std::ranges::max_element(idleBuffers_, {}, &Buffer::capacity);
    if (chosen != idleBuffers_.end()) {
      Buffer buffer = std::move(*chosen);
      idleBuffers_.erase(chosen);
      if (buffer.capacity >= bytes) {
        return buffer;
      }
    }
  }
  return Buffer{std::make_unique_for_overwrite<std::byte[]>(bytes), bytes};
}

void DuplicateRangeDescriptorCache::giveBack(Buffer buffer) {
  const std::scoped_lock hold(lock_);
  idleBuffers_.push_back(std::move(buffer));
}

}  // namespace quorrel
