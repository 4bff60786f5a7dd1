#include "core/index/builder/ScanBuilder.h"

#include <array>
#include <cstddef>
#include <chrono>
#include <cstring>
#include <ranges>
#include <type_traits>
#include <utility>

#include "platform/invariant/CheckedArithmetic.h"
#include "core/index/tree/IndexNodeChildren.h"
#include "core/index/tree/PathContainment.h"
#include "core/index/tree/ScanComponentNamePool.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"
#include "platform/time/Timestamp.h"

namespace quorrel {
namespace {

// Whether `path` ends with `name`, which is no longer. A completed folder's path is checked one
// name per shell up to the root, and names are short: a word at a time from the end, the rest in
// one overlapping load, with no call to compare a few bytes.
bool endsWithName(std::string_view path, std::string_view name) noexcept {
  const char* tail = path.data() + (path.size() - name.size());
  const char* bytes = name.data();
  const std::size_t size = name.size();
  const auto sameAt = [tail, bytes]<typename Word>(std::size_t offset, Word) {
    Word left = 0;
    Word right = 0;
    std::memcpy(&left, tail + offset, sizeof left);
    std::memcpy(&right, bytes + offset, sizeof right);
    return left == right;
  };
  if (size < sizeof(std::uint32_t)) {
    for (std::size_t index = 0; index < size; ++index) {
      if (tail[index] != bytes[index]) {
        return false;
      }
    }
    return true;
  }
  if (size < sizeof(std::uint64_t)) {
    return sameAt(0, std::uint32_t{}) && sameAt(size - sizeof(std::uint32_t), std::uint32_t{});
  }
  for (std::size_t end = size; end >= sizeof(std::uint64_t); end -= sizeof(std::uint64_t)) {
    if (!sameAt(end - sizeof(std::uint64_t), std::uint64_t{})) {
      return false;
    }
  }
  return sameAt(0, std::uint64_t{});
}

// Which counters real input may ask to drop below zero, by field position: the children-map
// figures that an adopted directory brings without counting them.
constexpr std::array<bool, 9> kSaturatingLogicalFields{false, false, false, false, true, true, true, false, false};
constexpr std::array<bool, 12> kSaturatingRepresentationFields{false, false, false, false, false, false,
                                                               false, true,  true,  true,  false, false};

// Field `index` of a counts record (all unsigned 64-bit fields, in declaration order), read and
// written in place: copying whole records in and out costs more than the sums themselves.
template <typename Counts>
std::uint64_t fieldOf(const Counts& counts, std::size_t index) noexcept {
  std::uint64_t value = 0;
  std::memcpy(&value, reinterpret_cast<const unsigned char*>(&counts) + index * sizeof value, sizeof value);
  return value;
}
template <typename Counts>
void setField(Counts& counts, std::size_t index, std::uint64_t value) noexcept {
  std::memcpy(reinterpret_cast<unsigned char*>(&counts) + index * sizeof value, &value, sizeof value);
}

// Adds `added` to every counter; an overflow stops the process.
template <typename Counts>
void addToCounters(Counts& counters, const Counts& added) noexcept {
  constexpr std::size_t kFields = sizeof(Counts) / sizeof(std::uint64_t);
  static_assert(sizeof(Counts) == kFields * sizeof(std::uint64_t) && std::is_trivially_copyable_v<Counts>);
  bool overflow = false;
#pragma GCC unroll 12
  for (std::size_t field = 0; field < kFields; ++field) {
    std::uint64_t sum = 0;
    overflow |= __builtin_add_overflow(fieldOf(counters, field), fieldOf(added, field), &sum);
    setField(counters, field, sum);
  }
  requireInvariant(!overflow, "scan builder counter overflow");
}

// Applies `removed` then `added` to every counter. A figure larger than its counter stops the
// process unless the counter may saturate, in which case it stops at zero. Answers whether any
// counter saturated.
template <typename Counts, std::size_t N>
bool applyChange(Counts& counters, const Counts& removed, const Counts& added,
                 const std::array<bool, N>& saturating) noexcept {
  static_assert(sizeof(Counts) == N * sizeof(std::uint64_t) && std::is_trivially_copyable_v<Counts>);
  std::uint64_t anyRemoved = 0;
#pragma GCC unroll 12
  for (std::size_t field = 0; field < N; ++field) {
    anyRemoved |= fieldOf(removed, field);
  }
  if (anyRemoved == 0) {  // nearly every insertion only adds
    addToCounters(counters, added);
    return false;
  }
  bool below = false;
  bool overflow = false;
  for (std::size_t field = 0; field < N; ++field) {
    const std::uint64_t current = fieldOf(counters, field);
    const std::uint64_t minus = fieldOf(removed, field);
    const bool tooLarge = current < minus;
    requireInvariant(!tooLarge || saturating[field], "scan builder counter below zero");
    below |= tooLarge;
    std::uint64_t sum = 0;
    overflow |= __builtin_add_overflow(tooLarge ? 0 : current - minus, fieldOf(added, field), &sum);
    setField(counters, field, sum);
  }
  requireInvariant(!overflow, "scan builder counter overflow");
  return below;
}

// Where the three map figures start among the fields of each counts record, in the same order in
// both; only those change when a shell's children map grows. The logical ones may saturate, the
// shells' own may not.
constexpr std::size_t kLogicalMapFields = offsetof(ScanBuilderLogicalStructureCounts, childDictionaryCapacity) / 8;
constexpr std::size_t kMutableMapFields = offsetof(ScanBuilderRepresentationCounts, mutableChildDictionaryCapacity) / 8;
static_assert(offsetof(ScanBuilderLogicalStructureCounts, childDictionaryEstimatedBytes) / 8 == kLogicalMapFields + 2);
static_assert(offsetof(ScanBuilderRepresentationCounts, mutableChildDictionaryEstimatedBytes) / 8 ==
              kMutableMapFields + 2);
static_assert(kSaturatingLogicalFields[kLogicalMapFields] && kSaturatingLogicalFields[kLogicalMapFields + 2]);
static_assert(!kSaturatingRepresentationFields[kMutableMapFields] &&
              !kSaturatingRepresentationFields[kMutableMapFields + 2]);

// The three map figures (capacity, allocated maps, estimated bytes), in the order of both records.
using MapFigures = std::array<std::uint64_t, 3>;

MapFigures mapFiguresOf(const ScanBuilderLogicalStructureCounts& counts) noexcept {
  return {counts.childDictionaryCapacity, counts.allocatedChildDictionaryCount, counts.childDictionaryEstimatedBytes};
}

// Those of one children map of that capacity, as ScanBuilderLogicalStructureCounts::ofChildDictionary
// gives them, without a whole record: a shell's map grows once or twice per folder.
MapFigures mapFiguresOf(std::uint64_t capacity) noexcept {
  if (capacity == 0) {
    return {};
  }
  const std::int64_t estimate = estimatedChildDictionaryBytes(static_cast<std::int64_t>(capacity));
  requireInvariant(estimate >= 0, "children map estimate beyond 64 bits");
  return {capacity, 1, static_cast<std::uint64_t>(estimate)};
}

// Moves the three map figures at `first` from `removed` to `added` as applyChange does with a change
// of only those (every other field takes 0 away and adds 0). Answers whether one stopped at zero.
template <typename Counts>
bool moveMapFigures(Counts& counters, std::size_t first, bool saturating, const MapFigures& removed,
                    const MapFigures& added) noexcept {
  bool below = false;
  bool overflow = false;
  for (std::size_t field = 0; field < 3; ++field) {
    const std::uint64_t current = fieldOf(counters, first + field);
    const bool tooLarge = current < removed[field];
    below |= tooLarge;
    std::uint64_t sum = 0;
    overflow |= __builtin_add_overflow(tooLarge ? 0 : current - removed[field], added[field], &sum);
    setField(counters, first + field, sum);
  }
  requireInvariant(!below || saturating, "scan builder counter below zero");
  requireInvariant(!overflow, "scan builder counter overflow");
  return below;
}

ScanBuilderLogicalStructureCounts countsOfSealedNode(IndexNodeView node) {
  return ScanBuilderLogicalStructureCounts::ofNode(node.kind(), node.name().size(), !node.children().empty(),
                                                   node.children().capacity());
}

}  // namespace

ScanBuilderLogicalStructureCounts ScanBuilder::countsOfShell(const ScanBuilderNode& shell) {
  return ScanBuilderLogicalStructureCounts::ofNode(shell.kind(), shell.name.size(), !shell.children.empty(),
                                                   shell.children.capacity());
}

ScanBuilder::ScanBuilder(std::string scanRootPath, std::optional<std::string> rootName, SharedItemMetadata rootMetadata,
                         const std::optional<HardlinkID>& rootIdentity,
                         FilesystemMetadataCapturePolicy metadataCapturePolicy)
    : ScanBuilder(std::move(scanRootPath), std::move(rootName), std::move(rootMetadata), rootIdentity,
                  metadataCapturePolicy, std::make_shared<ScanComponentNamePool>(), std::nullopt) {}

ScanBuilder::ScanBuilder(std::string scanRootPath, std::optional<std::string> rootName, SharedItemMetadata rootMetadata,
                         const std::optional<HardlinkID>& rootIdentity,
                         FilesystemMetadataCapturePolicy metadataCapturePolicy,
                         std::shared_ptr<ScanComponentNamePool> componentNamePool,
                         std::optional<ScanBuilderPredecessor> predecessor)
    : scanRootPath_(std::move(scanRootPath)),
      componentNamePool_(std::move(componentNamePool)),
      rootName_(componentNamePool_->intern(rootName ? *rootName : scanRootPath_)),
      createdAt_(currentTimestamp()),
      metadataStore_(nullptr, nullptr, metadataCapturePolicy),
      predecessor_(std::move(predecessor)) {
  const std::size_t nameBytes = rootName_.size();
  logical_ = ScanBuilderLogicalStructureCounts::ofNode(NodeKind::directory, nameBytes, false, 0);
  representation_.mutableNodeShellCount = 1;
  representation_.mutableNodeShellNameUTF8ByteCount = nameBytes;
  metadataStore_.recordObservation(rootMetadata ? FilesystemMetadataCaptureDisposition::captured
                                                : metadataCapturePolicy.uncapturedDisposition());
  std::optional<IndexNode> counterpart;
  if (predecessor_) {
    counterpart = predecessor_->root;
    // A rescan finds about what the previous tree holds: no table grows step by step.
    const FilesystemMetadataTable& previous = *predecessor_->metadata.table;
    metadataStore_.reserve(previous.recordCount(), previous.bindingCount());
  }
  root_ = ScanBuilderNodeRef::make(rootName_, createdAt_, std::move(rootMetadata), rootIdentity, std::move(counterpart));
}

void ScanBuilder::setRootModificationTime(Timestamp mtime) {
  root_->mtime = mtime;
  root_->needsSnapshot = true;
}

ScanBuilder::~ScanBuilder() = default;

bool ScanBuilder::resolve(std::string_view path, std::vector<std::string_view>& views,
                          std::vector<std::string>& storage, bool* plain) const {
  const bool isPlain = PathContainment::plainRelativeComponents(path, scanRootPath_, views);
  if (plain != nullptr) {
    *plain = isPlain;
  }
  if (isPlain) {
    return true;
  }
  std::optional<std::vector<std::string>> standardized = PathContainment::standardizedRelativeComponents(path, scanRootPath_);
  if (!standardized) {
    return false;
  }
  storage = std::move(*standardized);
  views.assign(storage.begin(), storage.end());
  return true;
}

bool ScanBuilder::namesLocation(std::string_view path, const MutableDirectoryLocation& location) const noexcept {
  const Node* parent = location.parent.get();
  std::string_view name = location.name.view();
  for (;;) {
    if (path.size() <= name.size() || path[path.size() - name.size() - 1] != '/' ||
        !endsWithName(path, name)) {
      return false;
    }
    path.remove_suffix(name.size() + 1);
    if (parent == root_.get()) {
      // What precedes the first name's "/": the root path without trailing slashes, nothing for "/".
      return path == (scanRootPath_ == "/" ? std::string_view() : trimmingTrailingSlashes(scanRootPath_));
    }
    if (parent == nullptr) {
      return false;
    }
    name = parent->name.view();
    parent = parent->parent;
  }
}

void ScanBuilder::applyLogicalStructureChange(const ScanBuilderLogicalStructureChange& change) {
  if (applyChange(logical_, change.removed, change.added, kSaturatingLogicalFields)) {
    ++saturatedCounterChangeCount_;
  }
}

void ScanBuilder::applyRepresentationChange(const ScanBuilderRepresentationChange& change) {
  if (applyChange(representation_, change.removed, change.added, kSaturatingRepresentationFields)) {
    ++saturatedCounterChangeCount_;
  }
}

void ScanBuilder::countChildDictionaryResize(std::uint64_t from, std::uint64_t to) {
  if (from == to) {
    return;
  }
  const MapFigures before = mapFiguresOf(from);
  const MapFigures after = mapFiguresOf(to);
  // The logical change, then the representation one, each counted when it saturates.
  saturatedCounterChangeCount_ += moveMapFigures(logical_, kLogicalMapFields, true, before, after) ? 1 : 0;
  saturatedCounterChangeCount_ += moveMapFigures(representation_, kMutableMapFields, false, before, after) ? 1 : 0;
}

void ScanBuilder::applySealFigures(const SealFigures& figures) {
  // The shells' nodes and names become sealed ones, and their maps give way to the new maps: only
  // those fields move, each as applyChange would move it, without a pass over every counter. Of
  // the shells' own figures none may drop below zero; the new maps' are only added.
  const ScanBuilderLogicalStructureCounts& leaving = figures.leaving;
  saturatedCounterChangeCount_ +=
      moveMapFigures(logical_, kLogicalMapFields, true, mapFiguresOf(leaving), mapFiguresOf(figures.entering)) ? 1 : 0;
  ScanBuilderRepresentationCounts& counts = representation_;
  const ScanBuilderLogicalStructureCounts& entering = figures.entering;
  bool below = false;
  bool overflow = false;
  // Takes `left` from a shells' figure and adds `added` to its sealed twin.
  const auto move = [&](std::uint64_t& shells, std::uint64_t left, std::uint64_t& sealed, std::uint64_t added) {
    below |= __builtin_sub_overflow(shells, left, &shells);
    overflow |= __builtin_add_overflow(sealed, added, &sealed);
  };
  move(counts.mutableNodeShellCount, leaving.nodeCount, counts.sealedImmutableNodeCount, leaving.nodeCount);
  move(counts.mutableNodeShellNameUTF8ByteCount, leaving.nameUTF8ByteCount, counts.sealedImmutableNameUTF8ByteCount,
       leaving.nameUTF8ByteCount);
  move(counts.mutableChildDictionaryCapacity, leaving.childDictionaryCapacity, counts.sealedChildDictionaryCapacity,
       entering.childDictionaryCapacity);
  move(counts.mutableAllocatedChildDictionaryCount, leaving.allocatedChildDictionaryCount,
       counts.sealedAllocatedChildDictionaryCount, entering.allocatedChildDictionaryCount);
  move(counts.mutableChildDictionaryEstimatedBytes, leaving.childDictionaryEstimatedBytes,
       counts.sealedChildDictionaryEstimatedBytes, entering.childDictionaryEstimatedBytes);
  requireInvariant(!below, "scan builder counter below zero");
  requireInvariant(!overflow, "scan builder counter overflow");
}

void ScanBuilder::countNewLeaf(std::size_t nameByteCount, bool parentWasEmpty) {
  const std::uint64_t bytes = nameByteCount;
  const bool heapBacked = NodeName::isHeapBackedLength(nameByteCount);
  bool overflow = __builtin_add_overflow(logical_.nodeCount, 1, &logical_.nodeCount);
  overflow |= __builtin_add_overflow(logical_.nameUTF8ByteCount, bytes, &logical_.nameUTF8ByteCount);
  overflow |= __builtin_add_overflow(logical_.nonEmptyDirectoryNodeCount, parentWasEmpty ? 1 : 0,
                                     &logical_.nonEmptyDirectoryNodeCount);
  overflow |= __builtin_add_overflow(logical_.heapBackedNameCount, heapBacked ? 1 : 0, &logical_.heapBackedNameCount);
  overflow |= __builtin_add_overflow(logical_.heapBackedNameUTF8ByteCount, heapBacked ? bytes : 0,
                                     &logical_.heapBackedNameUTF8ByteCount);
  overflow |= __builtin_add_overflow(representation_.sealedImmutableNodeCount, 1,
                                     &representation_.sealedImmutableNodeCount);
  overflow |= __builtin_add_overflow(representation_.sealedImmutableNameUTF8ByteCount, bytes,
                                     &representation_.sealedImmutableNameUTF8ByteCount);
  requireInvariant(!overflow, "scan builder counter overflow");
}

void ScanBuilder::countAddition(const ScanBuilderLogicalStructureCounts& structure,
                                const ScanBuilderRepresentationCounts& representation) {
  addToCounters(logical_, structure);
  addToCounters(representation_, representation);
}

ScanBuilderLogicalStructureCounts ScanBuilder::sealedSubtreeCounts(IndexNodeView subtree) {
  ScanBuilderLogicalStructureCounts counts;
  std::vector<IndexNodeView> pending{subtree};
  while (!pending.empty()) {
    const IndexNodeView node = pending.back();
    pending.pop_back();
    counts = counts.adding(countsOfSealedNode(node));
    for (const IndexNodeView child : node.children()) {
      pending.push_back(child);
    }
  }
  return counts;
}

std::optional<IndexNodeView> ScanBuilder::cachedCounterpart(const Node& shell, std::string_view name) noexcept {
  return shell.cachedSnapshot ? shell.cachedSnapshot->children().find(name) : std::nullopt;
}

ScanBuilder::SubtreeCounts ScanBuilder::subtreeCounts(const Child& child) {
  if (!child.isMutable()) {
    const ScanBuilderLogicalStructureCounts structure = sealedSubtreeCounts(child.sealed());
    return {structure, ScanBuilderRepresentationCounts::asSealed(structure)};
  }
  SubtreeCounts counts;
  std::vector<const Node*> pending{&child.shell()};
  while (!pending.empty()) {
    const Node* shell = pending.back();
    pending.pop_back();
    const ScanBuilderLogicalStructureCounts own = countsOfShell(*shell);
    counts.structure = counts.structure.adding(own);
    counts.representation = counts.representation.adding(ScanBuilderRepresentationCounts::asMutable(own));
    for (const Child& entry : shell->children.entries()) {
      if (entry.isMutable()) {
        pending.push_back(&entry.shell());
        continue;
      }
      const ScanBuilderLogicalStructureCounts sealed = sealedSubtreeCounts(entry.sealed());
      counts.structure = counts.structure.adding(sealed);
      counts.representation = counts.representation.adding(ScanBuilderRepresentationCounts::asSealed(sealed));
    }
  }
  return counts;
}

std::optional<Timestamp> ScanBuilder::mtime(std::string_view path) const {
  std::vector<std::string_view> views;
  std::vector<std::string> storage;
  if (!resolve(path, views, storage) || views.empty()) {
    return std::nullopt;
  }
  const std::optional<Child> child = root_->descendant(views);
  if (!child || child->kind() != NodeKind::file) {
    return std::nullopt;
  }
  return child->isMutable() ? child->shell().mtime : child->sealed().mtime();
}

std::optional<std::int64_t> ScanBuilder::fileSize(std::string_view path, const HardlinkID& matching) const {
  std::vector<std::string_view> views;
  std::vector<std::string> storage;
  if (!resolve(path, views, storage) || views.empty()) {
    return std::nullopt;
  }
  const std::optional<Child> child = root_->descendant(views);
  if (!child || child->kind() != NodeKind::file || child->filesystemIdentity() != matching) {
    return std::nullopt;
  }
  return child->size();
}

ScanBuilder::IndexedPaths ScanBuilder::indexedPaths(std::string_view path) const {
  IndexedPaths paths;
  std::vector<std::string_view> views;
  std::vector<std::string> storage;
  if (!resolve(path, views, storage) || views.empty()) {
    return paths;
  }
  const std::optional<Child> start = root_->descendant(views);
  if (!start) {
    return paths;
  }
  // Each pending item is a shell or a sealed node with its path.
  struct Pending {
    const Node* shell;
    std::optional<IndexNodeView> node;
    std::string path;
  };
  std::vector<Pending> pending;
  pending.push_back({start->isMutable() ? &start->shell() : nullptr,
                     start->isMutable() ? std::nullopt : std::optional<IndexNodeView>(start->sealed()), std::string(path)});
  while (!pending.empty()) {
    Pending item = std::move(pending.back());
    pending.pop_back();
    const NodeKind kind = item.shell != nullptr ? item.shell->kind() : item.node->kind();
    const std::optional<HardlinkID> identity =
        item.shell != nullptr ? item.shell->filesystemIdentity() : item.node->filesystemIdentity();
    if (kind == NodeKind::file) {
      paths.files.push_back({std::move(item.path), identity});
      continue;
    }
    if (kind != NodeKind::directory) {
      continue;
    }
    paths.directories.push_back({item.path, identity});
    // Pushed in reverse so that children are visited in the order of their map.
    if (item.shell != nullptr) {
      const auto entries = item.shell->children.entries();
      for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        std::string childPath = item.path + "/" + std::string(entry->name());
        pending.push_back({entry->isMutable() ? &entry->shell() : nullptr,
                           entry->isMutable() ? std::nullopt : std::optional<IndexNodeView>(entry->sealed()),
                           std::move(childPath)});
      }
    } else {
      for (const IndexNodeView child : item.node->children() | std::views::reverse) {
        pending.push_back({nullptr, child, item.path + "/" + std::string(child.name())});
      }
    }
  }
  return paths;
}

}  // namespace quorrel
