/*
 * Keeps, for each file identity, one owner path and the further paths (aliases) linked to it. The
 * functions here hold an owner in one of three stores: localOwners_ when both the identity and its
 * folder are known by inode, retainedOwners_ for other kept paths, and compactedOwners_ when only
 * the identity is kept. Aliases and the allocated size sit in linkedStateByIdentity_, which exists
 * only beside a retained owner. Each path is interned, counted through account or accountLeaf, and
 * then stored; dropping it must undo the same count. Removing an owner that has aliases promotes
 * one of them.
 */
#include "core/index/metadata/FileIdentityRegistry.h"

#include <algorithm>
#include <limits>

#include "platform/invariant/CheckedArithmetic.h"
#include "platform/hash/HashCombine.h"
#include "core/index/metadata/HeapStringBytes.h"
#include "core/index/tree/ScanComponentNamePool.h"
#include "platform/invariant/Invariant.h"
#include "platform/memory/MallocGoodSize.h"

namespace quorrel {
namespace {

using PathReference = FileIdentityRegistry::PathReference;

template <typename T>
void addChecked(T& counter, T amount) noexcept {
  counter = checkedAdd(counter, amount, "identity registry counter overflow");
}

// The second check matters for signed counters: 3 - 5 is -2, which does not overflow yet is still
// an impossible count. For unsigned counters it always holds, so there checkedSubtract has to
// catch the underflow.
template <typename T>
void subtractChecked(T& counter, T amount) noexcept {
  counter = checkedSubtract(counter, amount, "identity registry counter below zero");
  requireInvariant(counter >= T{0}, "identity registry counter below zero");
}

// Adds `amount` when `delta` is +1, subtracts it when -1.
template <typename T>
void applyDelta(T& counter, int delta, T amount) noexcept {
  // Callers pass only +1 or -1; a zero would take the subtracting branch.
  if (delta > 0) {
    addChecked(counter, amount);
  } else {
    subtractChecked(counter, amount);
  }
}

// Null when the reference names a folder by inode and a leaf instead of a whole path.
const PathReference::FullPath* fullPathOf(const PathReference& reference) {
  return std::get_if<PathReference::FullPath>(&reference.value);
}

// Capacity rather than size, because the backing estimate concerns the memory the vector holds.
std::int64_t capacityOf(const std::optional<std::vector<PathReference>>& aliases) {
  return aliases ? static_cast<std::int64_t>(aliases->capacity()) : 0;
}

}  // namespace

// Estimates the heap block behind an alias vector. The same capacity must give the same result
// each time, since replaceLinkedState adds the figure when a vector is stored and subtracts it
// when the vector is replaced.
std::uint64_t estimatedAliasSetBackingBytes(std::int64_t capacity) noexcept {
  if (capacity <= 0) {
    return 0;
  }
  const auto members = static_cast<std::uint64_t>(capacity);
  constexpr std::uint64_t kMemberBytes = sizeof(PathReference);
  // Tested by division, because the product itself could wrap to a small number; a capacity too
  // large to express saturates instead.
  if (members > (std::numeric_limits<std::uint64_t>::max() - 64) / kMemberBytes) {
    return std::numeric_limits<std::uint64_t>::max();
  }
  return mallocGoodSize(members * kMemberBytes);
}

// The name pool is held weakly, so the registry does not keep it alive; once it is gone, names are
// stored without interning. localOwners_ takes no domain, as it is keyed by the bare inode and
// localInode decides what belongs there.
FileIdentityRegistry::FileIdentityRegistry(FilesystemIdentityDomain domain,
                                           std::weak_ptr<ScanComponentNamePool> componentNamePool)
    : retainedOwners_(domain),
      compactedOwners_(domain),
      linkedStateByIdentity_(domain),
      componentNamePool_(std::move(componentNamePool)) {}

// Marks the run of `inode` in a bitmap allocated on first use: run 200 is bit 8 of word 3. Every
// store into localOwners_ here calls this first. Removing an owner leaves the bit set, because
// other inodes can share the run, so a set bit does not prove that an owner is present.
void FileIdentityRegistry::noteLocalOwner(std::uint64_t inode) {
  if (localOwnerRuns_.empty()) {
    localOwnerRuns_.resize(kLocalOwnerRunCount / 64);
  }
  const std::uint64_t run = localOwnerRun(inode);
  localOwnerRuns_[run / 64] |= std::uint64_t{1} << (run % 64);
}

// Makes room only in localOwners_, where owners known by inode and folder go; the other stores
// grow as needed.
void FileIdentityRegistry::reserveRetained(std::size_t retained) { localOwners_.reserve(retained); }

// Gives three answers: a slot with a path (retained), a slot without one (compacted), or nothing
// (not registered). The slot is a copy, so callers may still read its path after erasing the owner
// from its store.
std::optional<FileIdentityRegistry::OwnerSlot> FileIdentityRegistry::ownerSlot(const HardlinkID& identity) const {
  if (const std::optional<std::uint64_t> inode = localInode(identity)) {
    if (const LocalOwnerSlots::Slot* local = findLocalOwner(*inode)) {
      return OwnerSlot{PathReference::localDirectory(local->entry.parentInode, local->entry.leafName)};
    }
  }
  if (const OwnerSlot* retained = retainedOwners_.value(identity)) {
    return *retained;
  }
  return compactedOwners_.contains(identity) ? std::optional(OwnerSlot{}) : std::nullopt;
}

// The view points into the registry's own data, so it must not be kept across a change to the
// registry. A compacted owner gives nothing, just like an unregistered identity.
std::optional<std::string_view> FileIdentityRegistry::retainedOwnerLeaf(const HardlinkID& identity) const {
  if (const std::optional<std::uint64_t> inode = localInode(identity)) {
    if (const LocalOwnerSlots::Slot* local = findLocalOwner(*inode)) {
      return local->entry.leafName.view();
    }
  }
  const OwnerSlot* retained = retainedOwners_.value(identity);
  if (retained == nullptr) {
    return std::nullopt;
  }
  if (const auto* full = fullPathOf(*retained->retained)) {
    // For "/a/b.txt" the last slash is at 2, so the leaf starts at 3. Without a slash, rfind
    // returns npos, and adding 1 wraps to 0, which yields the whole string.
    return std::string_view(full->path).substr(full->path.rfind('/') + 1);
  }
  return std::get<PathReference::LocalDirectory>(retained->retained->value).leafName.view();
}

// Picks the store from the form of the path and the identity, and leaves the counters to the
// caller. The identity must have no owner yet: emplace would keep an existing local entry, and a
// path bound for retainedOwners_ would leave a local one behind.
void FileIdentityRegistry::storeRetainedOwner(const HardlinkID& identity, PathReference path) {
  const std::optional<std::uint64_t> inode = localInode(identity);
  if (auto* local = std::get_if<PathReference::LocalDirectory>(&path.value); local != nullptr && inode) {
    noteLocalOwner(*inode);
    localOwners_.emplace(*inode, LocalOwner{local->parentInode, std::move(local->leafName)});
    return;
  }
  retainedOwners_.set(identity, OwnerSlot{std::move(path)});
}

// Removes the owner from whichever store has it, without touching the counters or linked state. A
// local identity may still sit in retainedOwners_ when its path was stored whole, hence the
// fallback.
void FileIdentityRegistry::eraseRetainedOwner(const HardlinkID& identity) {
  if (const std::optional<std::uint64_t> inode = localInode(identity); inode && findLocalOwner(*inode) != nullptr) {
    localOwners_.remove(*inode);
    return;
  }
  (void)retainedOwners_.remove(identity);
}

// The registry knows a size only for identities with linked state; a file with a single path gives
// nothing.
std::optional<std::int64_t> FileIdentityRegistry::linkedAllocatedSize(const HardlinkID& identity) const {
  const LinkedState* linked = linkedState(identity);
  return linked != nullptr ? std::optional(linked->allocatedSize) : std::nullopt;
}

// Swaps the leaf name for the pool's copy of it. Whole paths pass through unchanged, as does a
// leaf when the pool no longer exists.
PathReference FileIdentityRegistry::interned(PathReference path) const {
  if (auto* local = std::get_if<PathReference::LocalDirectory>(&path.value)) {
    if (const auto pool = componentNamePool_.lock()) {
      local->leafName = pool->intern(local->leafName);
    }
  }
  return path;
}

// Counts one stored reference in (+1) or out (-1). A whole path "/a/b" moves the count by 1 and
// the byte total by 4, plus its heap estimate; a local reference counts only its leaf. Every
// reference counts its full leaf length, even when the pool shares the name between several.
void FileIdentityRegistry::account(const PathReference& path, int delta) {
  if (const auto* full = fullPathOf(path)) {
    const std::size_t length = full->path.size();
    applyDelta(fullPathReferenceCount_, delta, std::int64_t{1});
    applyDelta(fullPathReferenceUTF8ByteCount_, delta, std::uint64_t{length});
    applyDelta(fullPathReferenceBackingEstimatedBytes_, delta, estimatedHeapStringBytes(length));
    return;
  }
  accountLeaf(std::get<PathReference::LocalDirectory>(path.value).leafName.size(), delta);
}

void FileIdentityRegistry::accountLeaf(std::size_t leafBytes, int delta) {
  applyDelta(localLeafReferenceCount_, delta, std::int64_t{1});
  applyDelta(localLeafReferenceUTF8ByteCount_, delta, std::uint64_t{leafBytes});
}

// Interns and counts in one step, for callers that have only the leaf text and need no
// PathReference. The caller must store the result, or the counters run ahead of the contents.
NodeName FileIdentityRegistry::accountedLeaf(std::string_view leafName) {
  const auto pool = componentNamePool_.lock();
  NodeName leaf = pool ? pool->intern(leafName) : NodeName(leafName);
  accountLeaf(leaf.size(), +1);
  return leaf;
}

// Swaps the whole alias list of `identity`, or drops its linked state when `aliases` is nullopt.
// Only the totals over alias vectors are kept here; callers account for the paths themselves.
// Going from two aliases to three takes 2 off aliasCount_ and adds 3.
void FileIdentityRegistry::replaceLinkedState(const HardlinkID& identity,
                                              std::optional<std::vector<PathReference>> aliases,
                                              std::int64_t allocatedSize) {
  // Read in full before the table changes, because set and remove make this pointer stale.
  const LinkedState* old = linkedStateByIdentity_.value(identity);
  const std::int64_t oldCount = old != nullptr ? static_cast<std::int64_t>(old->aliases.size()) : 0;
  const std::int64_t oldCapacity = old != nullptr ? static_cast<std::int64_t>(old->aliases.capacity()) : 0;
  const std::int64_t newCount = aliases ? static_cast<std::int64_t>(aliases->size()) : 0;
  // Measured before the move below. Moving a vector hands over its buffer, so the capacity added
  // now is the one subtracted at the next replacement.
  const std::int64_t newCapacity = capacityOf(aliases);
  subtractChecked(aliasCount_, oldCount);
  addChecked(aliasCount_, newCount);
  subtractChecked(aliasSetCapacity_, oldCapacity);
  addChecked(aliasSetCapacity_, newCapacity);
  subtractChecked(aliasSetBackingEstimatedBytes_, estimatedAliasSetBackingBytes(oldCapacity));
  addChecked(aliasSetBackingEstimatedBytes_, estimatedAliasSetBackingBytes(newCapacity));
  if (aliases) {
    linkedStateByIdentity_.set(identity, LinkedState{std::move(*aliases), allocatedSize});
  } else {
    linkedStateByIdentity_.remove(identity);
  }
}

// Returns false and changes nothing in the owner stores or counters when the identity already has
// an owner, so the first path registered stays the owner.
bool FileIdentityRegistry::registerFirstOwner(const HardlinkID& identity, PathReference path, bool retainingPath) {
  if (!retainingPath) {
    return registerCompactedOwner(identity);
  }
  if (compactedOwners_.contains(identity) || retainedOwners_.contains(identity)) {
    return false;
  }
  const std::optional<std::uint64_t> inode = localInode(identity);
  const auto* local = std::get_if<PathReference::LocalDirectory>(&path.value);
  if (!inode || local == nullptr) {
    // The probe of localOwners_ further down also serves as its duplicate test; this branch skips
    // that probe, so it has to look for a local owner itself.
    if (inode && findLocalOwner(*inode) != nullptr) {
      return false;
    }
    PathReference stored = interned(std::move(path));
    account(stored, +1);
    retainedOwners_.set(identity, OwnerSlot{std::move(stored)});
    return true;
  }
  // Nearly every file of a watched scan: one probe finds its slot and makes it.
  noteLocalOwner(*inode);
  // The slot is made with an empty name, so that interning and counting are spent only on a new
  // owner. Nothing between here and the assignment of leafName may change localOwners_, or `slot`
  // would dangle.
  const auto [slot, made] = localOwners_.emplace(*inode, LocalOwner{local->parentInode, NodeName()});
  if (!made) {
    return false;
  }
  PathReference stored = interned(std::move(path));
  account(stored, +1);
  slot->entry.leafName = std::move(std::get<PathReference::LocalDirectory>(stored.value).leafName);
  return true;
}

// Splits registration in two: this probe finds the free slot and settleFirstOwner fills it without
// probing again. Nothing is returned both when an owner exists and when the identity is not local,
// so an empty result alone does not mean a duplicate. Until the claim is settled, localOwners_
// must not change and the identity must not gain an owner elsewhere.
std::optional<FileIdentityRegistry::FirstOwnerClaim> FileIdentityRegistry::claimFirstOwner(
    const HardlinkID& identity) const {
  const std::optional<std::uint64_t> inode = localInode(identity);
  if (!inode || compactedOwners_.contains(identity) || retainedOwners_.contains(identity)) {
    return std::nullopt;
  }
  const LocalOwnerSlots::Place place = localOwners_.locate(*inode);
  return place.taken ? std::nullopt : std::optional(FirstOwnerClaim(identity, place));
}

// Trusts the claim and checks for no existing owner. The claimed place is used only for a local
// reference; otherwise it simply stays free.
void FileIdentityRegistry::settleFirstOwner(const FirstOwnerClaim& claim, PathReference path) {
  PathReference stored = interned(std::move(path));
  account(stored, +1);
  if (auto* local = std::get_if<PathReference::LocalDirectory>(&stored.value)) {
    noteLocalOwner(claim.identity_.ino);
    localOwners_.emplaceAt(claim.place_, claim.identity_.ino, LocalOwner{local->parentInode, std::move(local->leafName)});
    return;
  }
  // Its folder is not known by inode: the owner keeps its whole path.
  retainedOwners_.set(claim.identity_, OwnerSlot{std::move(stored)});
}

// Same contract as the overload above, but always local, so no PathReference has to be built.
void FileIdentityRegistry::settleFirstOwner(const FirstOwnerClaim& claim, std::uint64_t parentInode,
                                            std::string_view leafName) {
  NodeName leaf = accountedLeaf(leafName);
  noteLocalOwner(claim.identity_.ino);
  localOwners_.emplaceAt(claim.place_, claim.identity_.ino, LocalOwner{parentInode, std::move(leaf)});
}

// Gives a compacted owner its path back, moving the identity from compactedOwners_ to a retained
// store. An identity that is unregistered or already retained is refused before any counter moves.
bool FileIdentityRegistry::restoreOwnerPath(const HardlinkID& identity, PathReference path) {
  if (!compactedOwners_.contains(identity)) {
    return false;
  }
  PathReference stored = interned(std::move(path));
  account(stored, +1);
  compactedOwners_.erase(identity);
  storeRetainedOwner(identity, std::move(stored));
  subtractChecked(compactedOwnerCount_, std::int64_t{1});
  return true;
}

bool FileIdentityRegistry::restoreOwnerPath(const HardlinkID& identity, std::uint64_t parentInode,
                                            std::string_view leafName) {
  // The erase doubles as the test, so the set is searched once.
  if (!compactedOwners_.erase(identity)) {
    return false;
  }
  subtractChecked(compactedOwnerCount_, std::int64_t{1});
  NodeName leaf = accountedLeaf(leafName);
  storeRetainedOwner(identity, PathReference::localDirectory(parentInode, std::move(leaf)));
  return true;
}

// Drops the owner's path and keeps the identity registered. Refused while there are aliases,
// because recordLink, promote and containment need the owner's path to work with them, and also
// while the identity is in multiplicityUncertainOwners_.
bool FileIdentityRegistry::compactOwner(const HardlinkID& identity) {
  const std::optional<OwnerSlot> slot = ownerSlot(identity);
  if (!slot || slot->isCompacted() || linkedState(identity) != nullptr ||
      multiplicityUncertainOwners_.contains(identity)) {
    return false;
  }
  // `slot` holds a copy of the path, which tells account exactly what to take back out of the
  // counters.
  account(*slot->retained, -1);
  eraseRetainedOwner(identity);
  compactedOwners_.insert(identity);
  addChecked(compactedOwnerCount_, std::int64_t{1});
  return true;
}

// Adds a further path for an identity that has a retained owner; without one, or when the path is
// the owner's own, nothing changes. For an identity already linked, `allocatedSize` counts only
// with `replacingSize`, and then it is applied even if the alias is already listed.
void FileIdentityRegistry::recordLink(const HardlinkID& identity, PathReference path, std::int64_t allocatedSize,
                                      bool replacingSize) {
  PathReference alias = interned(std::move(path));
  const std::optional<OwnerSlot> slot = ownerSlot(identity);
  if (!slot || slot->isCompacted() || *slot->retained == alias) {
    return;
  }
  if (const LinkedState* linked = linkedState(identity)) {
    // A copy is edited because replaceLinkedState still reads the size and capacity of the stored
    // vector to undo its counts.
    std::vector<PathReference> aliases = linked->aliases;
    const std::int64_t size = replacingSize ? allocatedSize : linked->allocatedSize;
    if (std::find(aliases.begin(), aliases.end(), alias) == aliases.end()) {
      account(alias, +1);
      aliases.push_back(std::move(alias));
    }
    replaceLinkedState(identity, std::move(aliases), size);
    return;
  }
  account(alias, +1);
  replaceLinkedState(identity, std::vector<PathReference>{std::move(alias)}, allocatedSize);
}

// Changed in place, since no counter depends on the size. An identity without linked state is left
// alone rather than given one.
void FileIdentityRegistry::setLinkedAllocatedSize(const HardlinkID& identity, std::int64_t size) {
  if (LinkedState* linked = linkedStateByIdentity_.value(identity)) {
    linked->allocatedSize = size;
  }
}

// Keeps the larger value: with 4096 stored, 8192 replaces it and 0 does not.
void FileIdentityRegistry::raiseLinkedAllocatedSize(const HardlinkID& identity, std::int64_t size) {
  if (LinkedState* linked = linkedStateByIdentity_.value(identity); linked != nullptr && size > linked->allocatedSize) {
    linked->allocatedSize = size;
  }
}

// Renames the owner or one alias. Only references stored as whole paths can match `oldPath`; those
// held by folder inode and leaf are passed over. The owner is tried first, and if nothing matches,
// the registry stays as it was.
void FileIdentityRegistry::moveReference(const HardlinkID& identity, const std::string& oldPath, PathReference newPath) {
  PathReference moved = interned(std::move(newPath));
  const std::optional<OwnerSlot> slot = ownerSlot(identity);
  if (!slot || slot->isCompacted()) {
    return;
  }
  if (const auto* ownerPath = fullPathOf(*slot->retained); ownerPath != nullptr && ownerPath->path == oldPath) {
    account(*slot->retained, -1);
    // Counted before the store below, which moves the path away.
    account(moved, +1);
    eraseRetainedOwner(identity);
    storeRetainedOwner(identity, std::move(moved));
    return;
  }
  const LinkedState* linked = linkedState(identity);
  if (linked == nullptr) {
    return;
  }
  std::vector<PathReference> aliases = linked->aliases;
  const auto old = std::find_if(aliases.begin(), aliases.end(), [&](const PathReference& alias) {
    const auto* full = fullPathOf(alias);
    return full != nullptr && full->path == oldPath;
  });
  if (old == aliases.end()) {
    return;
  }
  // Copied out because erase shifts or destroys the element, while its count still has to be
  // undone afterwards.
  const PathReference oldReference = *old;
  aliases.erase(old);
  // If the new path is already an alias, the two merge: renaming A to B in the list A, B leaves
  // just B, and only A's count is taken out.
  if (std::find(aliases.begin(), aliases.end(), moved) == aliases.end()) {
    account(moved, +1);
    aliases.push_back(std::move(moved));
  }
  account(oldReference, -1);
  replaceLinkedState(identity, std::move(aliases), linked->allocatedSize);
}

// Takes one path away from an identity and reports what that did to it. Removing the owner's path
// hands over to promote, while removing an alias leaves the owner in place.
FileIdentityRegistry::RemovalOutcome FileIdentityRegistry::removeReference(const HardlinkID& identity,
                                                                           const PathReference& path,
                                                                           const Resolver& promoteAlias) {
  const std::optional<OwnerSlot> slot = ownerSlot(identity);
  if (!slot) {
    return RemovalOutcome::of(RemovalOutcome::Kind::notRegistered);
  }
  // A compacted owner has no path to compare and no aliases to promote, so `path` is not consulted
  // and the identity goes entirely.
  if (slot->isCompacted()) {
    compactedOwners_.erase(identity);
    subtractChecked(compactedOwnerCount_, std::int64_t{1});
    return RemovalOutcome::of(RemovalOutcome::Kind::ownerRemoved);
  }
  if (*slot->retained == path) {
    return promote(identity, path, promoteAlias);
  }
  const LinkedState* linked = linkedState(identity);
  if (linked == nullptr) {
    return RemovalOutcome::of(RemovalOutcome::Kind::unchanged);
  }
  std::vector<PathReference> aliases = linked->aliases;
  const auto alias = std::find(aliases.begin(), aliases.end(), path);
  if (alias == aliases.end()) {
    return RemovalOutcome::of(RemovalOutcome::Kind::unchanged);
  }
  aliases.erase(alias);
  account(path, -1);
  // The linked state goes with its last alias, so a file back to one path has no recorded size and
  // its owner can be compacted again.
  if (aliases.empty()) {
    replaceLinkedState(identity, std::nullopt, 0);
  } else {
    replaceLinkedState(identity, std::move(aliases), linked->allocatedSize);
  }
  return RemovalOutcome::of(RemovalOutcome::Kind::aliasRemoved);
}

// Removes the owner and puts an alias in its place, or forgets the identity when there is none.
FileIdentityRegistry::RemovalOutcome FileIdentityRegistry::promote(const HardlinkID& identity,
                                                                   const PathReference& ownerPath,
                                                                   const Resolver& resolver) {
  const LinkedState* linked = linkedState(identity);
  if (linked == nullptr || linked->aliases.empty()) {
    if (linked != nullptr) {
      replaceLinkedState(identity, std::nullopt, 0);
    }
    const PathReference formerOwner = ownerPath;  // `ownerPath` may refer into the slot removed next
    eraseRetainedOwner(identity);
    // The mark goes only with the last reference; a promotion leaves it in place.
    multiplicityUncertainOwners_.erase(identity);
    account(formerOwner, -1);
    return RemovalOutcome::of(RemovalOutcome::Kind::ownerRemoved);
  }
  // The alias with the smallest resolved path wins, so the choice does not depend on the order of
  // recording: from "/b/x" and "/a/y", the second is promoted. All aliases are resolved before
  // anything changes, so one that cannot be resolved leaves the registry untouched, with the old
  // owner still registered.
  std::optional<std::string> firstPath;
  std::size_t firstIndex = 0;
  for (std::size_t index = 0; index < linked->aliases.size(); ++index) {
    std::optional<std::string> resolved = resolver(linked->aliases[index]);
    if (!resolved) {
      return RemovalOutcome::of(RemovalOutcome::Kind::unchanged);
    }
    if (!firstPath || *resolved < *firstPath) {
      firstPath = std::move(resolved);
      firstIndex = index;
    }
  }
  // The list and the size are copied out first, since the linked state is about to be replaced.
  std::vector<PathReference> aliases = linked->aliases;
  const std::int64_t allocatedSize = linked->allocatedSize;
  PathReference successor = std::move(aliases[firstIndex]);
  aliases.erase(aliases.begin() + static_cast<std::ptrdiff_t>(firstIndex));
  const PathReference formerOwner = ownerPath;  // `ownerPath` may refer into the slot replaced next
  eraseRetainedOwner(identity);
  storeRetainedOwner(identity, std::move(successor));
  // Only the former owner leaves the counters. The successor was counted as an alias and stays
  // counted as the owner.
  account(formerOwner, -1);
  if (aliases.empty()) {
    replaceLinkedState(identity, std::nullopt, 0);
  } else {
    replaceLinkedState(identity, std::move(aliases), allocatedSize);
  }
  return {RemovalOutcome::Kind::promoted, std::move(*firstPath), allocatedSize};
}

// Tells whether all known paths of an identity are in `within`, which is matched by whole path,
// not by prefix. With owner "/a/x" and alias "/b/x", a set holding only "/a/x" gives someOutside.
FileIdentityContainment FileIdentityRegistry::containment(const HardlinkID& identity,
                                                          const std::unordered_set<std::string>& within,
                                                          const Resolver& resolver) const {
  const std::optional<OwnerSlot> slot = ownerSlot(identity);
  if (!slot) {
    return FileIdentityContainment::notRegistered;
  }
  if (slot->isCompacted()) {
    return FileIdentityContainment::undetermined;
  }
  const std::optional<std::string> ownerPath = resolver(*slot->retained);
  if (!ownerPath) {
    return FileIdentityContainment::undetermined;
  }
  if (!within.contains(*ownerPath)) {
    return FileIdentityContainment::someOutside;
  }
  if (const LinkedState* linked = linkedState(identity)) {
    for (const PathReference& alias : linked->aliases) {
      const std::optional<std::string> aliasPath = resolver(alias);
      // An alias that cannot be resolved counts as outside, whereas an unresolvable owner makes
      // the answer undetermined.
      if (!aliasPath || !within.contains(*aliasPath)) {
        return FileIdentityContainment::someOutside;
      }
    }
  }
  return FileIdentityContainment::allWithin;
}

}  // namespace quorrel

// Feeds a tag for the form first, 0 for folder and leaf or 1 for a whole path, and then the fields
// of that form, so the two forms start from different seeds.
std::size_t std::hash<quorrel::FileIdentityRegistry::PathReference>::operator()(
    const quorrel::FileIdentityRegistry::PathReference& reference) const noexcept {
  using PathReference = quorrel::FileIdentityRegistry::PathReference;
  std::size_t seed = 0;
  if (const auto* local = std::get_if<PathReference::LocalDirectory>(&reference.value)) {
    quorrel::hashFeed(seed, 0);
    quorrel::hashFeed(seed, local->parentInode);
    quorrel::hashFeed(seed, local->leafName);
  } else {
    quorrel::hashFeed(seed, 1);
    quorrel::hashFeed(seed, std::get<PathReference::FullPath>(reference.value).path);
  }
  return seed;
}
