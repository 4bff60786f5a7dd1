// Sealing finished directories and taking snapshots of a scan builder's tree.
#include <algorithm>
#include <bit>
#include <cstring>
#include <functional>
#include <limits>
#include <span>
#include <utility>
#include <vector>

#include "platform/invariant/CheckedArithmetic.h"
#include "core/index/builder/ScanBuilder.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

void countOne(std::int64_t& counter) { counter = checkedAdd(counter, std::int64_t{1}, "conversion count overflow"); }

// The storage a shell's child contributes to the shell's storage: a sealed child as it is, a
// shell through the storage just built for it.
const IndexNode& storageOf(const ScanBuilderChild& child) {
  return child.isMutable() ? *child.shell().cachedSnapshot : child.sealed();
}

// Past this many changed names a shell's map is rebuilt from scratch rather than edited: each edit
// of the sorted map moves half of it, a rebuild sorts it once.
bool rebuildsFromScratch(std::size_t changedCount, std::size_t childCount) {
  return changedCount > 8 * static_cast<std::size_t>(std::bit_width(childCount));
}

// A name's first 8 bytes as a big-endian number, zero bytes past a short name: so a name sorts
// after every proper prefix of it. A short name is read in two overlapping loads, not byte by byte.
std::uint64_t namePrefix(std::string_view name) noexcept {
  const auto bigEndian = [](auto value) {
    if constexpr (std::endian::native == std::endian::little) {
      return std::byteswap(value);
    }
    return value;
  };
  const std::size_t size = name.size();
  const char* bytes = name.data();
  if (size >= sizeof(std::uint64_t)) {
    std::uint64_t prefix = 0;
    std::memcpy(&prefix, bytes, sizeof prefix);
    return bigEndian(prefix);
  }
  if (size >= sizeof(std::uint32_t)) {
    std::uint32_t front = 0;
    std::uint32_t back = 0;
    std::memcpy(&front, bytes, sizeof front);
    std::memcpy(&back, bytes + size - sizeof back, sizeof back);
    return (std::uint64_t{bigEndian(front)} << 32) | (std::uint64_t{bigEndian(back)} << (64 - 8 * size));
  }
  if (size == 0) {
    return 0;
  }
  const auto byteAt = [bytes](std::size_t index) {
    return std::uint64_t{static_cast<unsigned char>(bytes[index])} << (56 - 8 * index);
  };
  return byteAt(0) | byteAt(size / 2) | byteAt(size - 1);
}

}  // namespace

void ScanBuilder::ChildSortScratch::add(IndexNode&& node) {
  const std::string_view name = node.name();
  named.push_back({namePrefix(name), name, static_cast<std::uint32_t>(added.size())});
  added.push_back(std::move(node));
}

IndexNodeChildren ScanBuilder::childrenInNameOrder() {
  auto& named = sortScratch_.named;
  auto& added = sortScratch_.added;
  const auto inNameOrder = [](const ChildSortScratch::Named& left, const ChildSortScratch::Named& right) {
    return left.prefix != right.prefix ? left.prefix < right.prefix : left.name < right.name;
  };
  // A folder listed in name order (so with no two children of one name) needs no sort, and its
  // nodes go as they were added; where it is not, the check stops at the first pair out of order.
  IndexNodeChildren children;
  if (std::adjacent_find(named.begin(), named.end(), std::not_fn(inNameOrder)) == named.end()) {
    children = IndexNodeChildren::fromCheckedSortedNodes(added);
  } else {
    std::sort(named.begin(), named.end(), inNameOrder);
    // Sorted, neighbours are in order or of one name: the children block need not compare names.
    auto& nodes = sortScratch_.nodes;
    for (std::size_t index = 0; index < named.size(); ++index) {
      requireInvariant(index == 0 || named[index - 1].prefix != named[index].prefix ||
                           named[index - 1].name != named[index].name,
                       "two children of one name");
      nodes.push_back(std::move(added[named[index].position]));
    }
    children = IndexNodeChildren::fromCheckedSortedNodes(nodes);
    nodes.clear();
  }
  named.clear();
  added.clear();
  return children;
}

IndexNodeChildren ScanBuilder::takeChildren(Node& shell) {
  // The shell is about to leave the tree: its sealed children move over to its storage, shells
  // through the storages just built for them, and the shell is left empty. A sealed child's storage
  // was last touched when its folder was listed, long before: all of them are asked for first, so
  // that reading their names waits for memory about once rather than once per child.
  for (const Child& child : shell.children.entries()) {
    if (!child.isMutable()) {
      __builtin_prefetch(&child.sealed().storage());
    }
  }
  for (Child& child : shell.children.entries()) {
    sortScratch_.add(child.isMutable() ? IndexNode(*child.shell().cachedSnapshot) : child.releaseSealed());
  }
  shell.children.clear();
  return childrenInNameOrder();
}

// The shell's last storage's children with the changed ones put in, replaced or taken out, in one
// pass: the published block is shared, so it is copied once, not once per change.
IndexNodeChildren ScanBuilder::withChangedChildren(const Node& shell, std::span<const ChangedChild> changed) {
  std::vector<IndexNodeChildren::Change>& changes = childChanges_;
  changes.clear();
  for (const ChangedChild& entry : changed) {
    changes.push_back({entry.name, entry.child != nullptr ? &storageOf(*entry.child) : nullptr});
  }
  const auto byName = [](const IndexNodeChildren::Change& left, const IndexNodeChildren::Change& right) {
    return left.name < right.name;
  };
  std::sort(changes.begin(), changes.end(), byName);
  // A name taken out twice is listed twice; both entries say it is gone.
  const auto sameName = [](const IndexNodeChildren::Change& left, const IndexNodeChildren::Change& right) {
    return left.name == right.name;
  };
  changes.erase(std::unique(changes.begin(), changes.end(), sameName), changes.end());
  return IndexNodeChildren::withChanges(shell.cachedSnapshot->children(), changes);
}

IndexNodeChildren ScanBuilder::freshChildren(const Node& shell) {
  for (const Child& child : shell.children.entries()) {
    sortScratch_.add(IndexNode(storageOf(child)));
  }
  return childrenInNameOrder();
}

bool ScanBuilder::completeDirectory(std::string_view path, const HardlinkID& filesystemIdentity) {
  requireInvariant(!isFinalized_, "completion on a finalized scan builder");
  settleAncestorTotals();
  cursor_.shell = nullptr;
  lastSealShellVisitCount_ = 0;
  lastSealRebuiltNodeCount_ = 0;

  // Fast path: a shell with this identity stands at this very path.
  if (const MutableDirectoryLocation* location = mutableDirectoryByIdentity_.find(filesystemIdentity);
      location != nullptr && namesLocation(path, *location)) {
    const ScanBuilderNodeRef parent = location->parent;
    Child* entry = parent->children.find(location->name.view(), location->position);
    if (entry != nullptr && entry->isMutable() && entry->shell().filesystemIdentity() == filesystemIdentity) {
      applySealFigures(seal(*parent, *entry));
      return true;
    }
  }

  const bool found = [&] {
    if (!resolve(path, componentViews_, componentStorage_) || componentViews_.empty()) {
      return false;
    }
    const auto isThatDirectory = [&](NodeKind kind, const std::optional<HardlinkID>& identity) {
      return kind == NodeKind::directory && identity == filesystemIdentity;
    };
    Node* shell = root_.get();
    for (std::size_t index = 0; index < componentViews_.size(); ++index) {
      Child* child = shell->children.find(componentViews_[index]);
      if (child == nullptr) {
        return false;
      }
      if (!child->isMutable()) {
        std::optional<IndexNodeView> node = child->sealed();
        for (std::size_t rest = index + 1; rest < componentViews_.size() && node; ++rest) {
          node = node->children().find(componentViews_[rest]);
        }
        return node && isThatDirectory(node->kind(), node->filesystemIdentity());
      }
      if (index + 1 == componentViews_.size()) {
        if (!isThatDirectory(child->kind(), child->filesystemIdentity())) {
          return false;
        }
        applySealFigures(seal(*shell, *child));
        return true;
      }
      shell = &child->shell();
    }
    return false;
  }();
  if (!found) {
    ++ignoredInputCounts_.completionsNotFound;
  }
  return found;
}

ScanBuilder::SealFigures ScanBuilder::seal(Node& parent, Child& entry) {
  const ScanBuilderNodeRef shell = entry.shellRef();
  const FilesystemMetadataSnapshot* predecessorMetadata = predecessor_ ? &predecessor_->metadata : nullptr;
  SealFigures figures;
  std::optional<IndexNode> sealed;
  if (parent.retainedCounterpart) {
    const std::optional<IndexNodeView> counterpart = borrowed(shell->retainedCounterpart);
    SharedItemMetadata previousRecord;
    const ScanDirectoryAdoptionOutcome outcome =
        directoryAdoptionOutcome(*shell, counterpart, predecessorMetadata, previousRecord);
    adoptionStatistics_.record(outcome);
    if (outcome == ScanDirectoryAdoptionOutcome::hit) {
      if (const std::optional<HardlinkID> identity = shell->filesystemIdentity()) {
        mutableDirectoryByIdentity_.erase(*identity);
      }
      // The shell's last storage leaves the tree with it; its association goes to the node that
      // takes its place (and is then replaced by the previous tree's, when there is one).
      if (shell->cachedSnapshot && shell->storageBound) {
        metadataStore_.transferAssociation(*shell->cachedSnapshot, *counterpart);
      }
      if (previousRecord) {
        metadataStore_.associate(previousRecord, *counterpart);
        adoptionStatistics_.recordTransferredAssociation();
      }
      sealed = IndexNode(*counterpart);
      lastSealShellVisitCount_ = 1;
      figures.leaving = countsOfShell(*shell);
    }
  }
  // A shell whose last storage is still current seals into that very storage: the last snapshot
  // holds it already, so nothing above has to be rebuilt for it.
  bool publishedAlready = false;
  if (!sealed) {
    parent.allChildrenAdopted = false;
    publishedAlready = shell->hasCurrentStorage();
    std::int64_t reservations = 0;
    SettlementConversion conversion = settle(*shell, lastSealRebuiltNodeCount_, reservations);
    requireInvariant(conversion.mutableStructure.nodeCount <= std::numeric_limits<std::int64_t>::max(),
                     "sealed shell count beyond 63 bits");
    lastSealShellVisitCount_ = static_cast<std::int64_t>(conversion.mutableStructure.nodeCount);
    figures.leaving = conversion.mutableStructure;
    figures.entering.childDictionaryCapacity = conversion.immutableChildDictionaryCapacity;
    figures.entering.allocatedChildDictionaryCount = conversion.immutableChildDictionaryCount;
    figures.entering.childDictionaryEstimatedBytes = conversion.immutableChildDictionaryEstimatedBytes;
    sealed = std::move(conversion.snapshot);
  }
  shell->parent = nullptr;
  entry = Child::immutable(std::move(*sealed));
  if (publishedAlready) {
    return figures;
  }
  parent.markChildChanged(entry);
  parent.needsSnapshot = true;
  // The sealed node has the shell's content, but it is another storage, which the metadata
  // store and the ownership tracker now refer to: the next snapshot must publish it, so every
  // shell up to the root is rebuilt.
  markAncestorsChanged(parent);
  return figures;
}

void ScanBuilder::markAncestorsChanged(Node& shell) {
  for (Node* child = &shell; child->parent != nullptr; child = child->parent) {
    Node& above = *child->parent;
    // A shell that needs a snapshot and lists this child (or has no storage to list changes
    // against) has its own ancestors marked already.
    if (above.needsSnapshot && !above.cachedSnapshot) {
      return;
    }
    Child* entry = above.children.find(child->name.view());
    requireInvariant(entry != nullptr && entry->isMutable() && &entry->shell() == child, "shell not held by its parent");
    if (above.needsSnapshot && entry->isMarkedChanged()) {
      return;
    }
    above.markChildChanged(*entry);
    above.needsSnapshot = true;
  }
}

ScanBuilder::SettlementConversion ScanBuilder::settle(Node& shell, std::int64_t& rebuiltNodeCount,
                                                      std::int64_t& childReservationCount) {
  // Every shell of the subtree, parents before children; converted in reverse, so that each
  // shell's children are storages by the time it is converted.
  shellOrder_.assign(1, &shell);
  for (std::size_t next = 0; next < shellOrder_.size(); ++next) {
    for (const Child& child : shellOrder_[next]->children.entries()) {
      if (child.isMutable()) {
        shellOrder_.push_back(&child.shell());
      }
    }
  }
  ScanBuilderLogicalStructureCounts mutableStructure;
  ScanBuilderLogicalStructureCounts immutableMaps;
  for (auto next = shellOrder_.rbegin(); next != shellOrder_.rend(); ++next) {
    Node& current = **next;
    if (const std::optional<HardlinkID> identity = current.filesystemIdentity()) {
      mutableDirectoryByIdentity_.erase(*identity);
    }
    mutableStructure = mutableStructure.adding(countsOfShell(current));
    const bool reused = current.hasCurrentStorage();
    if (reused) {
      // Its storage, shared with the last snapshot, already holds what the children hold.
      current.children.clear();
    } else {
      countOne(rebuiltNodeCount);
      if (!current.children.empty()) {
        countOne(childReservationCount);
      }
      current.makeStorage(takeChildren(current), metadataStore_);
    }
    const IndexNode& storage = *current.cachedSnapshot;
    const std::uint64_t capacity = storage.children().capacity();
    immutableMaps = immutableMaps.adding(ScanBuilderLogicalStructureCounts::ofChildDictionary(capacity));
    if (!reused) {
      ownershipTracker_.recordNewNode(storage);
    }
  }
  return {*shell.cachedSnapshot, mutableStructure, immutableMaps.childDictionaryCapacity,
          immutableMaps.allocatedChildDictionaryCount, immutableMaps.childDictionaryEstimatedBytes};
}

void ScanBuilder::listIfStale(Child& child) {
  if (child.isMutable() && !child.shell().hasCurrentStorage()) {
    staleShells_.push_back({&child.shell(), 0, 0});
  }
}

void ScanBuilder::listMarkedChildren(Node& shell) {
  // Children are appended as they arrive, so the marked ones gather at the end: the search runs
  // backwards and stops at the last mark.
  const std::span<Child> entries = shell.children.entries();
  for (auto child = entries.rbegin(); child != entries.rend() && shell.children.markedCount() > 0; ++child) {
    if (child->isMarkedChanged()) {
      shell.children.setMarked(*child, false);
      changedChildren_.push_back({child->name(), &*child});
      listIfStale(*child);
    }
  }
}

void ScanBuilder::listStaleShells(Node& shell) {
  // Below a shell with a cached storage only its marked children can hold stale shells; below
  // one without, any child can. The marks come off here: each listed shell is rebuilt.
  staleShells_.assign(1, {&shell, 0, 0});
  changedChildren_.clear();
  for (std::size_t next = 0; next < staleShells_.size(); ++next) {
    Node& current = *staleShells_[next].shell;
    staleShells_[next].firstChange = changedChildren_.size();
    if (current.cachedSnapshot) {
      listMarkedChildren(current);
    } else {
      for (Child& child : current.children.entries()) {
        listIfStale(child);
      }
    }
    // A name taken out and stored again is marked where it is stored now.
    for (const NodeName& name : current.removedChildren) {
      if (current.children.find(name.view()) == nullptr) {
        changedChildren_.push_back({name.view(), nullptr});
      }
    }
    staleShells_[next].endChange = changedChildren_.size();
  }
}

const IndexNode& ScanBuilder::shellSnapshot(Node& shell, std::int64_t& rebuiltNodeCount,
                                            std::int64_t& childReservationCount) {
  if (shell.hasCurrentStorage()) {
    return *shell.cachedSnapshot;
  }
  listStaleShells(shell);
  for (auto next = staleShells_.rbegin(); next != staleShells_.rend(); ++next) {
    Node& current = *next->shell;
    const std::span<const ChangedChild> changed(changedChildren_.begin() + static_cast<std::ptrdiff_t>(next->firstChange),
                                                changedChildren_.begin() + static_cast<std::ptrdiff_t>(next->endChange));
    countOne(rebuiltNodeCount);
    IndexNodeChildren children;
    if (current.cachedSnapshot && !rebuildsFromScratch(changed.size(), current.children.size())) {
      children = withChangedChildren(current, changed);
    } else {
      if (!current.children.empty()) {
        countOne(childReservationCount);
      }
      children = freshChildren(current);
    }
    current.makeStorage(std::move(children), metadataStore_);
  }
  return *shell.cachedSnapshot;
}

IndexNode ScanBuilder::snapshot() {
  requireInvariant(!isFinalized_, "snapshot of a finalized scan builder");
  settleAncestorTotals();
  // The snapshot takes the marks off: the next insertion at the cursor marks its ancestors again.
  cursorAncestorsMarked_ = false;
  std::int64_t rebuilt = 0;
  std::int64_t reservations = 0;
  IndexNode root = shellSnapshot(*root_, rebuilt, reservations);
  lastConversionRebuiltNodeCount_ = rebuilt;
  lastConversionChildReservationCount_ = reservations;
  return root;
}

ScanBuilder::FinalizedTree ScanBuilder::finalize() {
  IndexNode root = snapshot();
  isFinalized_ = true;
  // The scan's burst of new nodes is over: later edits are few, and need no chunk made ready.
  nodeBurst_.end();
  metadataStore_.releaseSpareRoom();
  return {std::move(root), metadataStore_};
}

}  // namespace quorrel
