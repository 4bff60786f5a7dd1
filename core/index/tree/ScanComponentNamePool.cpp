#include "core/index/tree/ScanComponentNamePool.h"

#include <algorithm>
#include <utility>

namespace quorrel {

NodeName ScanComponentNamePool::intern(std::string_view name) { return intern(name, std::nullopt, nullptr); }

NodeName ScanComponentNamePool::intern(std::string_view name, std::optional<std::size_t> nameHash) {
  return intern(name, nameHash, nullptr);
}

NodeName ScanComponentNamePool::intern(const NodeName& name) { return intern(name.view(), std::nullopt, &name); }

void ScanComponentNamePool::observe(const IndexNode& leaf) { observe(leaf, std::nullopt); }

void ScanComponentNamePool::observe(const IndexNode& leaf, std::optional<std::size_t> nameHash) {
  const std::string_view name = leaf.name();
  if (!NodeName::isHeapBackedLength(name.size())) {
    return;
  }
  const std::size_t hash = nameHash ? *nameHash : ScanComponentNameTable::hashOf(name);
  const Place place = locate(name, hash);
  if (place.entry != nullptr || !place.seeded.empty()) {
    NodeName unused;
    lastSighting_ = LastSighting{hash, countSighting(name, hash, place, nullptr, &leaf, unused)};
    return;
  }
  // A name met for the first time, as nearly every name of a scan is.
  countObservation(name.size());
  lastSighting_ = LastSighting{hash, addCopiedCandidate(hash, name)};
}

NodeName ScanComponentNamePool::intern(std::string_view name, std::optional<std::size_t> nameHash,
                                       const NodeName* callerCopy) {
  if (!NodeName::isHeapBackedLength(name.size())) {
    return callerCopy != nullptr ? *callerCopy : NodeName(name);
  }
  return internLong(name, nameHash, callerCopy);
}

NodeName ScanComponentNamePool::answerFrom(ScanComponentNameTable::Entry& entry, std::string_view name,
                                           const NodeName* callerCopy) {
  // The first answer from a name kept by a node or a table's copy gives the copy every later
  // answer shares: the caller's own when it holds one, else a new one.
  if (!entry.name.isHeapBacked()) {
    entry.name = callerCopy != nullptr ? *callerCopy : NodeName::inMallocBlock(name);
    entry.dropHolder();
  }
  return entry.name;
}

NodeName ScanComponentNamePool::internLong(std::string_view name, std::optional<std::size_t> nameHash,
                                           const NodeName* callerCopy) {
  const bool metLast = lastSighting_ && viewOf(lastSighting_->place) == name;
  if (metLast) {
    nameHash = lastSighting_->hash;
  }
  const std::size_t hash = nameHash ? *nameHash : ScanComponentNameTable::hashOf(name);
  const Place place = metLast ? lastSighting_->place : locate(name, hash);
  lastSighting_.reset();  // the tables may change below
  NodeName answer;
  lastSighting_ = LastSighting{hash, countSighting(name, hash, place, callerCopy, nullptr, answer)};
  return answer;
}

ScanComponentNamePool::Place ScanComponentNamePool::locate(std::string_view name, std::size_t hash) noexcept {
  if (seededCanonicalByValue_) {
    if (const std::string_view seeded = seededCopy(name, hash); !seeded.empty()) {
      return {seeded, nullptr, false};
    }
  }
  if (ScanComponentNameTable::Entry* canonical = canonicalByValue_.find(name, hash)) {
    return {{}, canonical, true};
  }
  return {{}, candidates_.find(name, hash), false};
}

ScanComponentNamePool::Place ScanComponentNamePool::countSighting(std::string_view name, std::size_t hash,
                                                                  Place place, const NodeName* callerCopy,
                                                                  const IndexNode* holder, NodeName& answer) {
  const bool answers = holder == nullptr;
  const std::size_t byteCount = name.size();
  countObservation(byteCount);

  if (!place.seeded.empty()) {
    counters_.seededReuseCount += 1;
    counters_.seededReuseUTF8ByteCount += byteCount;
    if (answers) {
      answer = callerCopy != nullptr ? *callerCopy : NodeName::inMallocBlock(name);
    }
    return place;
  }
  if (place.entry != nullptr && place.canonical) {
    countReuse(byteCount);
    if (answers) {
      answer = answerFrom(*place.entry, name, callerCopy);
    }
    return place;
  }
  if (ScanComponentNameTable::Entry* candidate = place.entry) {
    const auto sightings = static_cast<std::uint8_t>(candidate->observations + 1);
    if (answers) {
      answer = answerFrom(*candidate, name, callerCopy);
    }
    countReuse(byteCount);
    if (sightings < 3) {
      candidate->observations = sightings;
      return place;
    }
    // The canonical table keeps no copies: a name still unanswered is promoted by a node's
    // sighting, and holds that node instead.
    const bool unanswered = !candidate->name.isHeapBacked();
    ScanComponentNameTable::Entry promoted{candidate->name, 0,
                                           unanswered ? std::optional<IndexNode>(*holder) : std::nullopt};
    candidates_.erase(name, hash);
    counters_.candidateRetainedUTF8ByteCount -= byteCount;
    if (canonicalByValue_.isFull()) {
      canonicalByValue_.clear();
      counters_.canonicalRetainedUTF8ByteCount = 0;
    }
    counters_.canonicalRetainedUTF8ByteCount += byteCount;
    return {{}, &canonicalByValue_.insert(hash, std::move(promoted)), true};
  }
  if (!answers) {
    return addCopiedCandidate(hash, name);
  }
  answer = callerCopy != nullptr ? *callerCopy : NodeName::inMallocBlock(name);
  return addCandidate(hash, {answer, 1, std::nullopt}, byteCount);
}

ScanComponentNamePool::Place ScanComponentNamePool::addCandidate(std::size_t hash, ScanComponentNameTable::Entry&& entry,
                                                                 std::size_t byteCount) {
  makeRoomForCandidate(byteCount);
  return {{}, &candidates_.insert(hash, std::move(entry)), false};
}

ScanComponentNamePool::Place ScanComponentNamePool::addCopiedCandidate(std::size_t hash, std::string_view name) {
  makeRoomForCandidate(name.size());
  return {{}, &candidates_.insertCopy(hash, name), false};
}

std::string_view ScanComponentNamePool::viewOf(const Place& place) const noexcept {
  if (place.entry == nullptr) {
    return place.seeded;
  }
  return (place.canonical ? canonicalByValue_ : candidates_).nameOf(*place.entry);
}

void ScanComponentNamePool::makeRoomForCandidate(std::size_t byteCount) noexcept {
  if (candidates_.isFull()) {
    candidates_.clear();
    counters_.candidateRetainedUTF8ByteCount = 0;
  }
  counters_.candidateRetainedUTF8ByteCount += byteCount;
}

void ScanComponentNamePool::countObservation(std::size_t byteCount) noexcept {
  counters_.heapBackedObservationCount += 1;
  counters_.heapBackedObservationUTF8ByteCount += byteCount;
  counters_.heapBackedObservationEstimatedBytes += NodeName::estimatedHeapBytes(byteCount);
}

void ScanComponentNamePool::countReuse(std::size_t byteCount) noexcept {
  counters_.canonicalReuseCount += 1;
  counters_.canonicalReuseUTF8ByteCount += byteCount;
  counters_.canonicalReuseEstimatedBytes += NodeName::estimatedHeapBytes(byteCount);
}

std::string_view ScanComponentNamePool::seededCopy(std::string_view name, std::size_t hash) const noexcept {
  return seededCanonicalByValue_ ? seededCanonicalByValue_->find(name, hash) : std::string_view();
}

void ScanComponentNamePool::seedCanonicalNames(const IndexNode& root, std::int64_t limit) {
  SeededNameSet collected;
  const auto isFull = [&] { return static_cast<std::int64_t>(collected.size()) >= limit; };
  std::vector<IndexNodeView> stack{root};
  while (!stack.empty() && !isFull()) {
    const IndexNodeView node = stack.back();
    stack.pop_back();
    for (const IndexNodeView child : node.children()) {
      const std::string_view name = child.name();
      if (NodeName::isHeapBackedLength(name.size()) && collected.insert(name, ScanComponentNameTable::hashOf(name)) &&
          isFull()) {
        break;
      }
      stack.push_back(child);
    }
  }
  if (collected.empty()) {
    return;
  }
  lastSighting_.reset();  // a name met last may be one of the seeded names now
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
