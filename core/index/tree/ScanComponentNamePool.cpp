#include "core/index/tree/ScanComponentNamePool.h"

#include <algorithm>
#include <unordered_set>

namespace quorrel {

NodeName ScanComponentNamePool::intern(std::string_view name) { return intern(name, nullptr); }

NodeName ScanComponentNamePool::intern(const NodeName& name) { return intern(name.view(), &name); }

NodeName ScanComponentNamePool::intern(std::string_view name, const NodeName* callerCopy) {
  const std::size_t byteCount = name.size();
  if (!NodeName::isHeapBackedLength(byteCount)) {
    return callerCopy != nullptr ? *callerCopy : NodeName(name);
  }
  const std::uint64_t estimatedBytes = NodeName::estimatedHeapBytes(byteCount);
  counters_.heapBackedObservationCount += 1;
  counters_.heapBackedObservationUTF8ByteCount += byteCount;
  counters_.heapBackedObservationEstimatedBytes += estimatedBytes;

  if (const NodeName* seeded = findSeeded(name)) {
    counters_.seededReuseCount += 1;
    counters_.seededReuseUTF8ByteCount += byteCount;
    return *seeded;
  }
  if (const auto canonical = canonicalByValue_.find(name); canonical != canonicalByValue_.end()) {
    countReuse(byteCount);
    return canonical->second;
  }
  if (auto candidate = candidates_.find(name); candidate != candidates_.end()) {
    const auto sightings = static_cast<std::uint8_t>(candidate->second.observations + 1);
    NodeName canonical = candidate->second.canonical;
    if (sightings < 3) {
      candidate->second.observations = sightings;
    } else {
      candidates_.erase(candidate);
      counters_.candidateRetainedUTF8ByteCount -= byteCount;
      if (canonicalByValue_.size() == kCanonicalLimit) {
        canonicalByValue_.clear();
        counters_.canonicalRetainedUTF8ByteCount = 0;
      }
      canonicalByValue_.emplace(canonical.view(), canonical);
      counters_.canonicalRetainedUTF8ByteCount += byteCount;
    }
    countReuse(byteCount);
    return canonical;
  }
  if (candidates_.size() == kCandidateLimit) {
    candidates_.clear();
    counters_.candidateRetainedUTF8ByteCount = 0;
  }
  NodeName stored = callerCopy != nullptr ? *callerCopy : NodeName(name);
  candidates_.emplace(stored.view(), Candidate{stored, 1});
  counters_.candidateRetainedUTF8ByteCount += byteCount;
  return stored;
}

void ScanComponentNamePool::countReuse(std::size_t byteCount) noexcept {
  counters_.canonicalReuseCount += 1;
  counters_.canonicalReuseUTF8ByteCount += byteCount;
  counters_.canonicalReuseEstimatedBytes += NodeName::estimatedHeapBytes(byteCount);
}

const NodeName* ScanComponentNamePool::findSeeded(std::string_view name) const noexcept {
  if (!seededCanonicalByValue_ || seededCanonicalByValue_->empty()) {
    return nullptr;
  }
  const auto& seeded = *seededCanonicalByValue_;
  const auto found = std::partition_point(seeded.begin(), seeded.end(),
                                          [name](const NodeName& entry) { return entry.view() < name; });
  return found != seeded.end() && found->view() == name ? &*found : nullptr;
}

void ScanComponentNamePool::seedCanonicalNames(const IndexNode& root, std::int64_t limit) {
  std::vector<NodeName> collected;
  std::unordered_set<std::string_view> seen;
  const auto isFull = [&] { return static_cast<std::int64_t>(collected.size()) >= limit; };
  std::vector<const IndexNode*> stack{&root};
  while (!stack.empty() && !isFull()) {
    const IndexNode* node = stack.back();
    stack.pop_back();
    for (const IndexNode& child : node->children()) {
      if (child.name().isHeapBacked() && seen.insert(child.name().view()).second) {
        collected.push_back(child.name());
        if (isFull()) {
          break;
        }
      }
      stack.push_back(&child);
    }
  }
  if (collected.empty()) {
    return;
  }
  std::sort(collected.begin(), collected.end());
  seededCanonicalByValue_ = std::move(collected);
}

std::optional<std::size_t> ScanComponentNamePool::seededCount() const noexcept {
  if (!seededCanonicalByValue_) {
    return std::nullopt;
  }
  return seededCanonicalByValue_->size();
}

}  // namespace quorrel
