#include "core/index/tree/ScanComponentNamePool.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace quorrel {

NodeName ScanComponentNamePool::intern(std::string_view name) { return intern(name, nullptr); }

NodeName ScanComponentNamePool::intern(const NodeName& name) { return intern(name.view(), &name); }

void ScanComponentNamePool::observe(const IndexNode& leaf) {
  const std::string_view name = leaf.name();
  if (NodeName::isHeapBackedLength(name.size())) {
    (void)internLong(name, ScanComponentNameTable::hashOf(name), nullptr, &leaf);
  }
}

NodeName ScanComponentNamePool::intern(std::string_view name, const NodeName* callerCopy) {
  if (!NodeName::isHeapBackedLength(name.size())) {
    return callerCopy != nullptr ? *callerCopy : NodeName(name);
  }
  return internLong(name, ScanComponentNameTable::hashOf(name), callerCopy, nullptr);
}

NodeName ScanComponentNamePool::answerFrom(ScanComponentNameTable::Entry& entry, const NodeName* callerCopy) {
  // The first answer from a name kept by its node gives the copy every later answer shares: the
  // caller's own when it holds one, else a new one.
  if (entry.nameHolder) {
    entry.name = callerCopy != nullptr ? *callerCopy : NodeName(entry.nameHolder->name());
    entry.nameHolder.reset();
  }
  return entry.name;
}

NodeName ScanComponentNamePool::internLong(std::string_view name, std::size_t hash, const NodeName* callerCopy,
                                           const IndexNode* holder) {
  const bool answers = holder == nullptr;
  const std::size_t byteCount = name.size();
  const std::uint64_t estimatedBytes = NodeName::estimatedHeapBytes(byteCount);
  counters_.heapBackedObservationCount += 1;
  counters_.heapBackedObservationUTF8ByteCount += byteCount;
  counters_.heapBackedObservationEstimatedBytes += estimatedBytes;

  if (isSeeded(name)) {
    counters_.seededReuseCount += 1;
    counters_.seededReuseUTF8ByteCount += byteCount;
    return !answers ? NodeName() : callerCopy != nullptr ? *callerCopy : NodeName(name);
  }
  if (ScanComponentNameTable::Entry* canonical = canonicalByValue_.find(name, hash)) {
    countReuse(byteCount);
    return answers ? answerFrom(*canonical, callerCopy) : NodeName();
  }
  if (ScanComponentNameTable::Entry* candidate = candidates_.find(name, hash)) {
    const auto sightings = static_cast<std::uint8_t>(candidate->observations + 1);
    NodeName answer = answers ? answerFrom(*candidate, callerCopy) : NodeName();
    if (sightings < 3) {
      candidate->observations = sightings;
    } else {
      ScanComponentNameTable::Entry promoted{candidate->name, 0, candidate->nameHolder};  // erase finds it by its bytes
      candidates_.erase(name, hash);
      counters_.candidateRetainedUTF8ByteCount -= byteCount;
      if (canonicalByValue_.isFull()) {
        canonicalByValue_.clear();
        counters_.canonicalRetainedUTF8ByteCount = 0;
      }
      canonicalByValue_.insert(hash, std::move(promoted));
      counters_.canonicalRetainedUTF8ByteCount += byteCount;
    }
    countReuse(byteCount);
    return answer;
  }
  if (candidates_.isFull()) {
    candidates_.clear();
    counters_.candidateRetainedUTF8ByteCount = 0;
  }
  counters_.candidateRetainedUTF8ByteCount += byteCount;
  if (!answers) {
    candidates_.insert(hash, {NodeName(), 1, *holder});
    return NodeName();
  }
  NodeName stored = callerCopy != nullptr ? *callerCopy : NodeName(name);
  candidates_.insert(hash, {stored, 1, std::nullopt});
  return stored;
}

void ScanComponentNamePool::countReuse(std::size_t byteCount) noexcept {
  counters_.canonicalReuseCount += 1;
  counters_.canonicalReuseUTF8ByteCount += byteCount;
  counters_.canonicalReuseEstimatedBytes += NodeName::estimatedHeapBytes(byteCount);
}

bool ScanComponentNamePool::isSeeded(std::string_view name) const noexcept {
  return seededCanonicalByValue_ && std::binary_search(seededCanonicalByValue_->begin(), seededCanonicalByValue_->end(), name);
}

void ScanComponentNamePool::seedCanonicalNames(const IndexNode& root, std::int64_t limit) {
  std::vector<std::string_view> collected;
  std::unordered_set<std::string_view> seen;
  const auto isFull = [&] { return static_cast<std::int64_t>(collected.size()) >= limit; };
  std::vector<IndexNodeView> stack{root};
  while (!stack.empty() && !isFull()) {
    const IndexNodeView node = stack.back();
    stack.pop_back();
    for (const IndexNodeView child : node.children()) {
      if (NodeName::isHeapBackedLength(child.name().size()) && seen.insert(child.name()).second) {
        collected.push_back(child.name());
        if (isFull()) {
          break;
        }
      }
      stack.push_back(child);
    }
  }
  if (collected.empty()) {
    return;
  }
  std::sort(collected.begin(), collected.end());
  seededCanonicalByValue_ = std::move(collected);
  seededTree_ = root;
}

std::optional<std::size_t> ScanComponentNamePool::seededCount() const noexcept {
  if (!seededCanonicalByValue_) {
    return std::nullopt;
  }
  return seededCanonicalByValue_->size();
}

}  // namespace quorrel
