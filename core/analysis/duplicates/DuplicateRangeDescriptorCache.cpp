#include "core/analysis/duplicates/DuplicateRangeDescriptorCache.h"

#include "core/analysis/duplicates/DuplicateFileOpening.h"

namespace quorrel {

std::expected<DuplicateContentDigest, DuplicateFileReaderError> DuplicateRangeDescriptorCache::withDescriptor(
    const DuplicatePathObservation& observation, std::size_t bufferBytes, const Read& read) {
  const std::scoped_lock hold(lock_);
  useCounter_ += 1;
  auto found = descriptors_.find(observation.identity);
  if (found == descriptors_.end()) {
    if (descriptors_.size() >= maximumDescriptors) {
      evictLeastRecentlyUsed();
    }
    auto opened = openVerifiedDuplicateDescriptor(observation);
    if (!opened) {
      return std::unexpected(opened.error());
    }
    found = descriptors_.emplace(observation.identity, Entry{std::move(*opened), 0}).first;
  }
  found->second.lastUse = useCounter_;
  if (bufferCapacity_ < bufferBytes) {
    buffer_ = std::make_unique_for_overwrite<std::byte[]>(bufferBytes);
    bufferCapacity_ = bufferBytes;
  }
  return read(found->second.descriptor.get(), std::span(buffer_.get(), bufferBytes));
}

void DuplicateRangeDescriptorCache::evictLeastRecentlyUsed() {
  auto oldest = descriptors_.begin();
  for (auto entry = descriptors_.begin(); entry != descriptors_.end(); ++entry) {
    if (entry->second.lastUse < oldest->second.lastUse) {
      oldest = entry;
    }
  }
  if (oldest != descriptors_.end()) {
    descriptors_.erase(oldest);
  }
}

}  // namespace quorrel
