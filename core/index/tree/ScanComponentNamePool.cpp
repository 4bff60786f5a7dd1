#include "core/index/tree/ScanComponentNamePool.h"

#include <algorithm>
#include <utility>

#include "platform/dispatch/ComputeExecutor.h"

namespace quorrel {

namespace seeding_detail {
namespace {

// A long name the seeding walk met, hashed.
struct SeedName {
  std::string_view name;
  std::size_t hash;
};

// The walk's names in its order: runs of names met one folder at a time, and subtrees whose names
// are collected apart, on the compute threads.
struct SeedSegment {
  std::optional<IndexNodeView> subtree;
  std::vector<SeedName> names;
};

constexpr std::size_t kSeedSiblingsAhead = 8;
// A subtree of at most this many files is collected as one piece: large enough that a piece
// outweighs its hand-over, small enough that a tree splits into many more pieces than cores.
constexpr std::int64_t kSeedSubtreeFiles = 16 * 1024;

// Appends the long names of `folder`'s children in order, hashed, and pushes its children that
// have children of their own. Storages lie all over memory: siblings a few places on are asked for
// ahead.
void collectChildNames(IndexNodeView folder, std::vector<SeedName>& names, std::vector<IndexNodeView>& stack) {
  const IndexNodeChildren& children = folder.children();
  for (std::size_t ahead = 0; ahead < std::min(kSeedSiblingsAhead, children.size()); ++ahead) {
    __builtin_prefetch(&children[ahead].storage());
  }
  for (std::size_t index = 0; index < children.size(); ++index) {
    if (index + kSeedSiblingsAhead < children.size()) {
      __builtin_prefetch(&children[index + kSeedSiblingsAhead].storage());
    }
    const IndexNodeView child = children[index];
    if (const std::string_view name = child.name(); NodeName::isHeapBackedLength(name.size())) {
      names.push_back({name, ScanComponentNameTable::hashOf(name)});
    }
    if (!child.children().empty()) {
      stack.push_back(child);
    }
  }
}

// Adds `names` in order, asking for their slots a few names ahead; false once the set holds
// `limit` names.
bool addSeedNames(SeededNameSet& collected, const std::vector<SeedName>& names, std::int64_t limit) {
  constexpr std::size_t kSlotsAhead = 16;
  for (std::size_t index = 0; index < names.size(); ++index) {
    if (index + kSlotsAhead < names.size()) {
      collected.prefetch(names[index + kSlotsAhead].hash);
    }
    if (collected.insert(names[index].name, names[index].hash) && static_cast<std::int64_t>(collected.size()) >= limit) {
      return false;
    }
  }
  return true;
}

// The seeding walk: depth first through an explicit stack, each folder's children in order, the
// folder pushed last walked first. `visit(folder, stack)` takes each folder popped.
template <class Visit>
void walkSeedFolders(IndexNodeView start, Visit visit) {
  std::vector<IndexNodeView> stack{start};
  while (!stack.empty()) {
    const IndexNodeView folder = stack.back();
    stack.pop_back();
    if (!visit(folder, stack)) {
      return;
    }
  }
}

// Up to `limit` distinct long names below `root`, as the walk meets them. A tree with no more
// items than the limit gives every name it holds, so the names of its smaller subtrees are
// collected in parallel, each subtree's in one run, and then taken in the walk's order; a larger
// tree is walked on the calling thread until the limit is reached.
SeededNameSet collectSeedNames(const IndexNode& root, std::int64_t limit) {
  SeededNameSet collected;
  if (limit <= 0) {
    return collected;
  }
  const std::int64_t items = root.fileCount() + root.fileCount() / 8;  // folders are about a tenth
  // Nearly every name of a real tree is long: room for about as many as it has items spares the
  // set its growth on the way.
  collected.reserve(static_cast<std::size_t>(std::min(items, limit)));
  const IndexNodeView start = root;
  if (items > limit) {
    std::vector<SeedName> names;
    walkSeedFolders(start, [&](IndexNodeView folder, std::vector<IndexNodeView>& stack) {
      names.clear();
      collectChildNames(folder, names, stack);
      return addSeedNames(collected, names, limit);
    });
    return collected;
  }
  std::vector<SeedSegment> segments;
  walkSeedFolders(start, [&](IndexNodeView folder, std::vector<IndexNodeView>& stack) {
    if (!folder.isSameNode(start) && folder.fileCount() <= kSeedSubtreeFiles) {
      segments.push_back({folder, {}});
    } else {
      if (segments.empty() || segments.back().subtree) {
        segments.push_back({std::nullopt, {}});
      }
      collectChildNames(folder, segments.back().names, stack);
    }
    return true;
  });
  ComputeExecutor::shared().parallelFor(segments.size(), [&segments](std::size_t index) {
    SeedSegment& segment = segments[index];
    if (segment.subtree) {
      walkSeedFolders(*segment.subtree, [&segment](IndexNodeView folder, std::vector<IndexNodeView>& stack) {
        collectChildNames(folder, segment.names, stack);
        return true;
      });
    }
  });
  for (const SeedSegment& segment : segments) {
    if (!addSeedNames(collected, segment.names, limit)) {
      break;
    }
  }
  return collected;
}

}  // namespace
}  // namespace seeding_detail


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
  SeededNameSet collected = seeding_detail::collectSeedNames(root, limit);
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
