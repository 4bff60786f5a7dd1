// The scan builder's insertion walk: from the cursor or the root down to the item, creating,
// updating or replacing it, then the figures back up the path.
#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/invariant/CheckedArithmetic.h"
#include "core/index/tree/IndexNodePathMutation.h"
#include "core/index/builder/ScanBuilder.h"
#include "core/index/tree/ScanComponentNamePool.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// What creating the names of `names` below a node adds: a chain of directories ending in an item
// of `kind`; `parentWasEmpty` when the node had no children before.
ScanBuilderLogicalStructureCounts chainCounts(std::span<const std::string> names, NodeKind kind, bool parentWasEmpty) {
  ScanBuilderLogicalStructureCounts counts;
  for (std::size_t index = 0; index < names.size(); ++index) {
    const bool last = index + 1 == names.size();
    // For a, b and f.txt with a file's kind, a and b count as directories that hold something and
    // f.txt as a file: each name but the last holds the next one.
    ScanBuilderLogicalStructureCounts node =
        ScanBuilderLogicalStructureCounts::ofNode(last ? kind : NodeKind::directory, names[index].size(), !last, 0);
    counts = counts.adding(node);
  }
  // The node above the chain is not new, but it gains its first child and so joins the non-empty
  // directories.
  if (parentWasEmpty) {
    counts = counts.adding({.nonEmptyDirectoryNodeCount = 1});
  }
  return counts;
}

// How many bytes `left` and `right` share from their start, compared a word at a time.
std::size_t commonPrefixLength(std::string_view left, std::string_view right) noexcept {
  const std::size_t limit = std::min(left.size(), right.size());
  std::size_t index = 0;
  // A word is read only where all its bytes lie within both texts; the shorter rest is left to the
  // byte loop below.
  for (; index + sizeof(std::uint64_t) <= limit; index += sizeof(std::uint64_t)) {
    std::uint64_t leftWord = 0;
    std::uint64_t rightWord = 0;
    std::memcpy(&leftWord, left.data() + index, sizeof leftWord);
    std::memcpy(&rightWord, right.data() + index, sizeof rightWord);
    if (leftWord != rightWord) {
      static_assert(std::endian::native == std::endian::little, "the first byte is the word's lowest");
      // The lowest differing bit lies in the first differing byte. If that is byte 3 of the word,
      // the bit is one of 24 to 31, and dividing by 8 gives 3.
      return index + static_cast<std::size_t>(std::countr_zero(leftWord ^ rightWord)) / 8;
    }
  }
  while (index < limit && left[index] == right[index]) {
    ++index;
  }
  return index;
}

}  // namespace

void ScanBuilder::insert(std::string_view path, std::int64_t size, Timestamp mtime, NodeKind kind,
                         SharedItemMetadata metadata, const std::optional<HardlinkID>& filesystemIdentity,
                         std::optional<FilesystemMetadataCaptureDisposition> metadataCaptureDisposition,
                         ScanFileLinkMultiplicity linkMultiplicity, bool inLastInsertionFolder) {
  requireInvariant(!isFinalized_, "insertion into a finalized scan builder");
  // In scan order most records sit in the directory of the record before them: the cursor then
  // gives the shell and its ancestors without resolving the path or walking from the root; the
  // others mostly walk from a shell the cursor passed through.
  Node* start = inLastInsertionFolder ? lastInsertionFolderShellFor(path) : nullptr;
  if (start == nullptr) {
    start = cursorShellFor(path);
  }
  // Totals may be held back only when the item goes into the cursor's own directory and the shells
  // above it are marked already. Otherwise they are added up the path at once.
  const bool defersAncestors = start != nullptr && cursorAncestorsMarked_;
  std::size_t depth = 0;
  bool plain = false;
  ScanBuilderChildMap::Lookup lookup;
  if (start != nullptr) {
    lookup = start->children.lookup(componentViews_.front());
    if (lookup.entry == nullptr && kind != NodeKind::directory) {
      // A new file or link of the cursor's directory, as nearly every record of a scan is: made
      // there without a walk, and no shell, cursor or displaced item to see to after it.
      const ScanBuilderInsertion insertion{componentViews_, size, mtime, kind, std::move(metadata), filesystemIdentity,
                                           componentNamePool_.get(), linkMultiplicity};
      addToAncestors(createLeaf(*start, insertion, 0, lookup), defersAncestors);
      if (metadataCaptureDisposition) {
        metadataStore_.recordObservation(*metadataCaptureDisposition);
      }
      return;
    }
  } else {
    settleAncestorTotals();  // pathSteps_ is about to change
    cursorAncestorsMarked_ = false;
    // The cursor is emptied before any early return below, so an ignored path leaves none behind.
    // Its directory path and name ends stay, since sharedCursorDepth still reads them, and
    // placeCursor sets the shell again if the walk allows it.
    Node* const previous = std::exchange(cursor_.shell, nullptr);
    if (const std::optional<std::size_t> shared = previous != nullptr ? sharedCursorDepth(path) : std::nullopt) {
      depth = *shared;
      plain = true;
      // pathSteps_[depth].shell is the shell reached after `depth` names. With the cursor in
      // /r/a/b under the root /r, the steps hold the root and a, so depth 1 gives a and depth 2,
      // past the last step, gives the cursor's own shell.
      start = depth < pathSteps_.size() ? pathSteps_[depth].shell : previous;
    } else {
      if (!resolve(path, componentViews_, componentStorage_, &plain)) {
        ++ignoredInputCounts_.insertionsOutsideRoot;
        return;
      }
      // No names left means the path is the scan root itself, which is not an item to insert.
      if (componentViews_.empty()) {
        ++ignoredInputCounts_.insertionsOfRoot;
        return;
      }
      start = root_.get();
    }
    // Steps above the starting shell are kept and the rest dropped; insertAlongPath appends its
    // own after them. A walk from the root keeps none.
    pathSteps_.resize(depth);
    lookup = start->children.lookup(componentViews_.front());
  }
  const ScanBuilderInsertion insertion{componentViews_, size, mtime, kind, std::move(metadata), filesystemIdentity,
                                       componentNamePool_.get(), linkMultiplicity};
  std::optional<IndexNode> displaced;
  Node* terminal = nullptr;
  insertAlongPath(insertion, *start, lookup, terminal, displaced, defersAncestors);
  // `terminal` is null when the walk stopped above the item's directory, for instance at a sealed
  // directory or where a chain of directories had to be created. The cursor then stays empty and
  // the next insertion walks from the root.
  if (plain && terminal != nullptr) {
    placeCursor(path, *terminal, depth);
    // The walk that placed it marked every shell above it.
    cursorAncestorsMarked_ = cursor_.shell != nullptr;
  }
  maximumMutableNodeShellCount_ = std::max(maximumMutableNodeShellCount_, representation_.mutableNodeShellCount);
  // The displaced item is held until the walk is over, so that its nodes still exist when their
  // metadata associations are taken out.
  if (displaced) {
    metadataStore_.removeAssociations(*displaced);
  }
  if (metadataCaptureDisposition) {
    metadataStore_.recordObservation(*metadataCaptureDisposition);
  }
}

ScanBuilder::Node* ScanBuilder::cursorShellFor(std::string_view path) {
  // The slash test keeps a name that merely begins alike apart: with the directory /r/a, the path
  // /r/abc starts with it but has a b where the slash must be. The size test ensures at least one
  // byte of name after the slash.
  const std::string& directory = cursor_.directoryPath;
  if (cursor_.shell == nullptr || path.size() <= directory.size() + 1 || !path.starts_with(directory) ||
      path[directory.size()] != '/') {
    return nullptr;
  }
  const std::string_view name = path.substr(directory.size() + 1);
  // A further slash means a deeper item or a trailing slash, and the dot names are not names of
  // items. Both are left to the slower ways in `insert`.
  if (name.find('/') != std::string_view::npos || name == "." || name == "..") {
    return nullptr;
  }
  componentViews_.assign(1, name);
  return cursor_.shell;
}

// The caller's flag is taken as its word that the path lies directly in the cursor's directory.
// Only the length is checked here, so a path from another folder of the same length or shorter
// would be filed under the wrong parent.
ScanBuilder::Node* ScanBuilder::lastInsertionFolderShellFor(std::string_view path) {
  // The path was just written on another thread: comparing its folder with the cursor's would
  // fetch every byte of it, where the name alone is read from here on.
  const std::size_t nameStart = cursor_.directoryPath.size() + 1;
  if (cursor_.shell == nullptr || path.size() <= nameStart) {
    return nullptr;
  }
  componentViews_.assign(1, path.substr(nameStart));
  return cursor_.shell;
}

std::optional<std::size_t> ScanBuilder::sharedCursorDepth(std::string_view path) {
  // A scan moves from folder to folder within the same upper folders: the walk resumes below the
  // deepest shell the new path shares with the cursor's directory, found by comparing the two
  // paths as text, and only the rest of the path is split into names.
  const std::string_view directory = cursor_.directoryPath;
  // With the directory /r/ab and the path /r/ac/f, four bytes agree, but half a name is no shared
  // folder: the boundary falls back to the slash at 2. When nothing agrees there is no such slash,
  // and the zero case is split off because common - 1 would wrap around.
  const std::size_t common = commonPrefixLength(path, directory);
  // The shared folders end where the directory's path does, or at a slash within both paths.
  const std::size_t boundary = common == directory.size() && common < path.size() && path[common] == '/'
                                   ? common
                                   : (common == 0 ? std::string_view::npos : directory.rfind('/', common - 1));
  if (boundary == std::string_view::npos || boundary < cursor_.rootEnd) {  // within the scan root's own path
    return std::nullopt;
  }
  // Names that end past the boundary are not shared. In /r/a/b the names end at 4 and 6; the path
  // /r/a/c/f has its boundary at 4, so b is dropped, a stays, and the depth is 1 with c and f left
  // to walk.
  std::size_t depth = cursor_.nameEnds.size();
  while (depth > 0 && cursor_.nameEnds[depth - 1] > boundary) {
    --depth;
  }
  componentViews_.clear();
  for (std::size_t start = boundary + 1; start < path.size();) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    const std::string_view component = path.substr(start, end - start);
    // Dot names could lead out of the shared folders, so the whole path goes to `resolve` instead.
    // Empty names, from doubled or trailing slashes, are merely skipped.
    if (component == "." || component == "..") {
      return std::nullopt;
    }
    if (!component.empty()) {
      componentViews_.push_back(component);
    }
    start = end + 1;
  }
  if (componentViews_.empty()) {  // the item's own name is always looked up
    return std::nullopt;
  }
  return depth;
}

// Answers nothing in two cases a caller cannot tell apart: the path is not the cursor's directory,
// or that directory has no identity.
std::optional<HardlinkID> ScanBuilder::lastInsertionDirectoryIdentity(std::string_view path) const noexcept {
  if (cursor_.shell == nullptr || path != cursor_.directoryPath) {
    return std::nullopt;
  }
  return cursor_.shell->filesystemIdentity();
}

void ScanBuilder::placeCursor(std::string_view path, Node& shell, std::size_t depth) {
  // Only for a plain path that ends in the item's own name: its directory is the text before.
  const std::string_view name = componentViews_.back();
  // A path with a trailing slash, for one, fails this test. `insert` has emptied the cursor by
  // then, so returning leaves it without a shell.
  if (!path.ends_with(name) || path.size() <= name.size() || path[path.size() - name.size() - 1] != '/') {
    return;
  }
  cursor_.directoryPath.assign(path.substr(0, path.size() - name.size() - 1));
  cursor_.shell = &shell;
  // The names of the steps the walk added are the first of its components, views into `path`.
  const auto offsetOf = [&](const char* byte) { return static_cast<std::size_t>(byte - path.data()); };
  // The end of the root's path is worked out only when no names were shared; otherwise the value
  // from the earlier placing still holds. An item directly in the root has no steps, so the
  // directory's whole path is the root's. For /r/a/b/f the name a starts at 3, which gives 2.
  if (depth == 0) {
    cursor_.rootEnd = pathSteps_.empty() ? cursor_.directoryPath.size() : offsetOf(componentViews_.front().data()) - 1;
  }
  // Keeps one name end per path step, which sharedCursorDepth relies on to turn a text position
  // into a depth. Ends of shared names stay and the new ones follow: /r/a/b/f, walked from the
  // root /r, gives 4 and 6.
  cursor_.nameEnds.resize(depth);
  for (std::size_t index = 0; cursor_.nameEnds.size() < pathSteps_.size(); ++index) {
    cursor_.nameEnds.push_back(offsetOf(componentViews_[index].data() + componentViews_[index].size()));
  }
}

void ScanBuilder::insertAlongPath(const ScanBuilderInsertion& insertion, Node& start, ScanBuilderChildMap::Lookup lookup,
                                  Node*& terminal, std::optional<IndexNode>& displaced, bool defersAncestors) {
  // Down through the existing directory shells to the shell that handles the item, then back up
  // adding the result's size and count to every shell passed (pathSteps_ holds those above
  // `start` already).
  Node* shell = &start;
  std::size_t index = 0;
  // The walk stops at a missing name, at the item's own name, at something other than a directory,
  // or at a sealed directory, which has no shell to enter. insertAt tells these cases apart.
  while (lookup.entry != nullptr && !insertion.isLast(index) && lookup.entry->kind() == NodeKind::directory &&
         lookup.entry->isMutable()) {
    // The pointer to the entry stays good through this insertion: only the child array of the
    // shell where the walk ends can grow, and no step points into that one.
    pathSteps_.push_back({shell, lookup.entry});
    shell = &lookup.entry->shell();
    ++index;
    lookup = shell->children.lookup(insertion.components[index]);
  }
  const ScanBuilderInsertResult result = insertAt(*shell, insertion, index, lookup, displaced);
  // Set only when the item's own name was reached, so that the shell is the item's directory and
  // fit for the cursor.
  terminal = insertion.isLast(index) ? shell : nullptr;
  addToAncestors(result, defersAncestors);
}

void ScanBuilder::addToAncestors(const ScanBuilderInsertResult& result, bool defersAncestors) {
  // The item's directory has the change already; only the shells above it are owed. A thousand
  // files of 10 bytes leave 10,000 bytes and a thousand files owed, and settleAncestorTotals then
  // walks the path once instead of a thousand times.
  if (defersAncestors) {
    owedToCursorAncestors_.size = checkedAdd(owedToCursorAncestors_.size, result.delta, "node size overflow");
    owedToCursorAncestors_.fileCount += result.fileCountDelta;
    return;
  }
  // Zero changes are passed on too, because this walk also marks the shells above the item as
  // changed.
  for (auto step = pathSteps_.rbegin(); step != pathSteps_.rend(); ++step) {
    step->shell->applyChildChange(*step->entry, result.delta, result.fileCountDelta);
  }
}

ScanBuilderInsertResult ScanBuilder::insertAt(Node& shell, const ScanBuilderInsertion& insertion, std::size_t index,
                                              const ScanBuilderChildMap::Lookup& lookup,
                                              std::optional<IndexNode>& displaced) {
  Child* existing = lookup.entry;
  if (existing == nullptr && insertion.isLast(index) && insertion.kind != NodeKind::directory) {
    return createLeaf(shell, insertion, index, lookup);
  }
  if (existing == nullptr) {
    return createChild(shell, insertion, index, lookup);
  }
  // New items have returned above, so this counts insertions that met an existing entry, whether
  // or not they altered it.
  ++itemChangeCount_;
  const bool last = insertion.isLast(index);
  if (last && existing->kind() == insertion.kind) {
    return updateInPlace(shell, *existing, insertion);
  }
  // insertAlongPath enters directory shells itself, so a directory met before the last name is a
  // sealed one here.
  if (!last && existing->kind() == NodeKind::directory) {
    return editBelowSealed(shell, *existing, insertion, index);  // the shell's map keeps its capacity
  }
  // Either the item has changed its kind, or something other than a directory stands where the
  // path goes on: with a file a stored, inserting a/b.txt turns a into a directory.
  return replaceChild(shell, *existing, insertion, index, displaced);
}

// Must run while pathSteps_ is still the path the totals were gathered under, or they would go to
// the wrong shells. The owed totals are emptied as they are read, so a second call adds nothing.
void ScanBuilder::settleAncestorTotals() const noexcept {
  const OwedTotals owed = std::exchange(owedToCursorAncestors_, {});
  // Unlike in addToAncestors, nothing owed can be skipped: totals are held back only above a
  // cursor whose ancestors are marked already.
  if (owed.size == 0 && owed.fileCount == 0) {
    return;
  }
  for (auto step = pathSteps_.rbegin(); step != pathSteps_.rend(); ++step) {
    step->shell->applyChildChange(*step->entry, owed.size, owed.fileCount);
  }
}

ScanBuilderInsertResult ScanBuilder::createLeaf(Node& shell, const ScanBuilderInsertion& insertion, std::size_t index,
                                                const ScanBuilderChildMap::Lookup& absent) {
  // Both figures must be read before the insertion below changes them; the counting at the end
  // compares against them.
  const bool wasEmpty = shell.children.empty();
  const std::uint64_t capacityBefore = shell.children.capacity();
  const std::string_view name = insertion.components[index];
  Child* entry = nullptr;
  std::int64_t size = insertion.size;
  std::int64_t fileCount = 1;
  if (shell.retainedCounterpart) {  // the node may be adopted, with figures of its own
    entry = &shell.children.insert(buildOneNode(shell, insertion, index, absent.nameHash), absent);
    size = entry->size();
    fileCount = static_cast<std::int64_t>(entry->fileCount());
  } else {
    entry = &shell.children.insert(newLeaf(insertion, name, absent.nameHash), absent);
  }
  // Only this shell is brought up to date here. The returned figures let the caller do the same
  // for the shells above it.
  shell.applyChildChange(*entry, size, fileCount);

  countChildDictionaryResize(capacityBefore, shell.children.capacity());
  countNewLeaf(name.size(), wasEmpty && shell.kind() == NodeKind::directory);
  return {size, fileCount};
}

ScanBuilderInsertResult ScanBuilder::createChild(Node& shell, const ScanBuilderInsertion& insertion, std::size_t index,
                                                 const ScanBuilderChildMap::Lookup& absent) {
  const bool wasEmpty = shell.children.empty();
  const std::uint64_t capacityBefore = shell.children.capacity();
  // Building leaves the shell's own children untouched, so `absent` still describes them when the
  // child is stored.
  BuiltChild built = buildChild(shell, insertion, index, absent.nameHash);
  const std::int64_t size = built.child.size();
  const auto fileCount = static_cast<std::int64_t>(built.child.fileCount());
  Child& entry = shell.children.insert(std::move(built.child), absent);
  // Comes after the insertion because it records where the child is stored.
  attachChild(shell, entry);
  shell.applyChildChange(entry, size, fileCount);

  countChildDictionaryResize(capacityBefore, shell.children.capacity());
  if (wasEmpty && shell.kind() == NodeKind::directory) {
    built.counts.structure.nonEmptyDirectoryNodeCount += 1;  // no overflow: the new nodes count one each at most
  }
  countAddition(built.counts.structure, built.counts.representation);
  return {size, fileCount};
}

// Builds the item, with any directories missing above it, apart from the tree. The caller stores
// the result in `parent` and attaches it there; links among the new shells are already made when
// this returns.
ScanBuilder::BuiltChild ScanBuilder::buildChild(Node& parent, const ScanBuilderInsertion& insertion, std::size_t index,
                                                std::optional<std::size_t> nameHash) {
  Child top = buildOneNode(parent, insertion, index, nameHash);
  if (insertion.isLast(index)) {
    if (top.isMutable()) {
      const ScanBuilderLogicalStructureCounts counts = countsOfShell(top.shell());
      return {std::move(top), {counts, ScanBuilderRepresentationCounts::asMutable(counts)}};
    }
    const ScanBuilderLogicalStructureCounts counts = ScanBuilderLogicalStructureCounts::ofNode(
        top.kind(), top.name().size(), false, 0);
    return {std::move(top), {counts, ScanBuilderRepresentationCounts::asSealed(counts)}};
  }
  // The missing directories below `parent`, each holding the next, down to the item.
  std::vector<Node*> chain{&top.shell()};
  std::int64_t size = 0;
  std::int64_t fileCount = 0;
  for (std::size_t position = index + 1;; ++position) {
    Node& shell = *chain.back();
    // Names below the first have not been looked up yet, so there is no hash to hand on.
    Child& entry = shell.children.insert(buildOneNode(shell, insertion, position, std::nullopt));
    attachChild(shell, entry);
    if (insertion.isLast(position)) {
      size = entry.size();
      fileCount = static_cast<std::int64_t>(entry.fileCount());
      break;
    }
    chain.push_back(&entry.shell());
  }
  // The size is known only once the item at the bottom exists, hence this second pass. Each shell
  // of the chain has exactly one child: for x/y/f of 10 bytes, y and then x need the same 10
  // bytes, and the front entry is the one they came through.
  for (Node* shell : chain) {
    shell->applyChildChange(shell->children.entries().front(), size, fileCount);
  }
  SubtreeCounts counts = subtreeCounts(top);
  return {std::move(top), counts};
}

// Makes one node and does not store it. A directory becomes a shell, while a file or link becomes
// a sealed node, taken over from the retained counterpart when it matches.
ScanBuilder::Child ScanBuilder::buildOneNode(Node& parent, const ScanBuilderInsertion& insertion, std::size_t index,
                                             std::optional<std::size_t> nameHash) {
  const std::string_view name = insertion.components[index];
  const bool last = insertion.isLast(index);
  const std::optional<IndexNodeView> counterpart =
      parent.retainedCounterpart ? parent.retainedCounterpart->children().find(name) : std::nullopt;
  // A name before the last is a directory whatever the item's kind. It takes the item's
  // modification time, but metadata and identity belong to the item alone.
  if (!last || insertion.kind == NodeKind::directory) {
    std::optional<IndexNode> retained;
    // The shell holds on to its own counterpart, so that children inserted into it later can be
    // matched in turn.
    if (counterpart) {
      retained = IndexNode(*counterpart);
    }
    return Child::mutableShell(ScanBuilderNodeRef::make(
        insertion.componentNamePool->intern(name, nameHash), insertion.mtime, last ? insertion.metadata : nullptr,
        last ? insertion.filesystemIdentity : std::nullopt, std::move(retained)));
  }
  if (parent.retainedCounterpart) {
    const FilesystemMetadataSnapshot* predecessorMetadata = predecessor_ ? &predecessor_->metadata : nullptr;
    SharedItemMetadata previousRecord;
    const ScanLeafAdoptionOutcome outcome = leafAdoptionOutcome(insertion, counterpart, predecessorMetadata, previousRecord);
    adoptionStatistics_.record(outcome);
    // On a hit the earlier node itself becomes the child and newLeaf is not called. If a previous
    // record came with it, this builder's metadata store is told of the pairing.
    if (outcome == ScanLeafAdoptionOutcome::hit) {
      if (previousRecord) {
        metadataStore_.associate(previousRecord, *counterpart);
        adoptionStatistics_.recordTransferredAssociation();
      }
      return Child::immutable(IndexNode(*counterpart));
    }
    // One leaf that had to be made anew is enough to clear this for the whole shell.
    parent.allChildrenAdopted = false;
  }
  return Child::immutable(newLeaf(insertion, name, nameHash));
}

IndexNode ScanBuilder::newLeaf(const ScanBuilderInsertion& insertion, std::string_view name,
                               std::optional<std::size_t> nameHash) {
  // The node keeps its name's bytes; the pool only counts the name, holding the node for it.
  IndexNode leaf(name, insertion.size, insertion.mtime, insertion.kind, insertion.filesystemIdentity);
  // The hash from the earlier lookup is handed on when there is one, so that the name need not be
  // hashed again.
  insertion.componentNamePool->observe(leaf, nameHash);
  if (insertion.metadata) {
    metadataStore_.associate(insertion.metadata, leaf);
  }
  ownershipTracker_.recordLeaf();
  return leaf;
}

// Call it once the child sits in its final place among the parent's children, since both the
// parent link and the recorded position refer to that place. Sealed children need neither.
void ScanBuilder::attachChild(Node& parent, Child& entry) {
  if (!entry.isMutable()) {
    return;
  }
  entry.shell().parent = &parent;
  if (const std::optional<HardlinkID> identity = entry.shell().filesystemIdentity()) {
    mutableDirectoryByIdentity_.insert_or_assign(
        *identity,
        MutableDirectoryLocation{ScanBuilderNodeRef(&parent), entry.shell().name, parent.children.positionOf(entry)});
  }
}

ScanBuilderInsertResult ScanBuilder::updateInPlace(Node& shell, Child& entry, const ScanBuilderInsertion& insertion) {
  std::int64_t sizeDelta = 0;
  std::int64_t fileCountDelta = 0;
  if (entry.isMutable()) {
    Node& directory = entry.shell();
    const std::optional<HardlinkID> previous = directory.filesystemIdentity();
    // The old identity must leave the table, or it would go on leading to a shell that no longer
    // carries it.
    if (previous && previous != insertion.filesystemIdentity) {
      mutableDirectoryByIdentity_.erase(*previous);
    }
    directory.mtime = insertion.mtime;
    directory.setFilesystemIdentity(insertion.filesystemIdentity);
    // An insertion without metadata leaves the earlier record in place. A new record starts out
    // unbound.
    if (insertion.metadata) {
      directory.metadata = insertion.metadata;
      directory.metadataBound = false;
    }
    directory.needsSnapshot = true;
    // Done even when the identity is unchanged, which also refreshes the recorded position.
    if (insertion.filesystemIdentity) {
      mutableDirectoryByIdentity_.insert_or_assign(
          *insertion.filesystemIdentity,
          MutableDirectoryLocation{ScanBuilderNodeRef(&shell), directory.name, shell.children.positionOf(entry)});
    }
  } else {
    // Looked up before the node is released, as the entry's name is needed for it. Releasing then
    // takes the node out of the entry, so that the entry's own reference does not count in the
    // uniqueness test.
    const std::optional<IndexNodeView> counterpart = cachedCounterpart(shell, entry.name());
    IndexNode original = entry.releaseSealed();
    // Read first, because an edit in place changes the very node these figures come from.
    const std::int64_t sizeBefore = original.size();
    const std::int64_t fileCountBefore = original.fileCount();
    // Edited in place when nothing else (a snapshot, the metadata store, the tracker) holds it.
    const bool inPlace = original.storage().isUniquelyReferenced();
    IndexNode updated = inPlace ? std::move(original) : IndexNode(original);
    updated.mutableStorage().setMtime(insertion.mtime);
    // A directory's size comes from its children, so the size given for one is not used.
    if (updated.kind() != NodeKind::directory) {
      updated.setSize(insertion.size);
    }
    updated.setFilesystemIdentity(insertion.filesystemIdentity);
    // A copy is a different node, so the old node's association is moved over to it. The metadata
    // of this insertion comes second and so has the last word.
    if (!inPlace) {
      metadataStore_.transferAssociation(original, updated);
    }
    if (insertion.metadata) {
      metadataStore_.associate(insertion.metadata, updated);
    }
    // After an edit in place `original` has been moved from, so `updated` stands in for it.
    withOwnershipFloor(1, [&] { ownershipTracker_.recordCopiedNode(inPlace ? updated : original, counterpart, updated); });
    sizeDelta = checkedSubtract(updated.size(), sizeBefore, "node size overflow");
    fileCountDelta = updated.fileCount() - fileCountBefore;
    entry = Child::immutable(std::move(updated));
  }
  shell.applyChildChange(entry, sizeDelta, fileCountDelta);
  return {sizeDelta, fileCountDelta};
}

ScanBuilderInsertResult ScanBuilder::editBelowSealed(Node& shell, Child& entry, const ScanBuilderInsertion& insertion,
                                                     std::size_t index) {
  // The names below the sealed directory: for a, b and c with a at `index`, b and c. There is at
  // least one, since insertAt comes here only before the last name.
  const std::vector<std::string> rest(insertion.components.begin() + static_cast<std::ptrdiff_t>(index) + 1,
                                      insertion.components.end());
  // Holds the old tree until the end, for comparing sizes and moving metadata associations after
  // the new one is built.
  const IndexNode original = entry.sealed();
  const std::optional<IndexNodeView> counterpart = cachedCounterpart(shell, entry.name());

  // What the edit will change: a missing tail is created; an item of another kind in the way is
  // replaced by the tail from there; an item of the right kind at the end is updated in place.
  ScanBuilderLogicalStructureChange change;
  // The difference is worked out on the old tree before the edit. If the walk reaches the end
  // without a break, the item exists with the right kind and no node is added or removed.
  IndexNodeView node = original;
  for (std::size_t position = 0; position < rest.size(); ++position) {
    const bool last = position + 1 == rest.size();
    const std::span<const std::string> tail = std::span(rest).subspan(position);
    const std::optional<IndexNodeView> child = node.children().find(rest[position]);
    if (!child) {
      change.added = chainCounts(tail, insertion.kind, node.children().empty());
      break;
    }
    if (child->kind() != (last ? insertion.kind : NodeKind::directory)) {
      change.removed = sealedSubtreeCounts(*child);
      // The parent already held the item being replaced, so it does not become non-empty by this.
      change.added = chainCounts(tail, insertion.kind, false);
      break;
    }
    node = *child;
  }

  const IndexNodePathMutation::Insertion edit{rest,         0, insertion.size, insertion.mtime, insertion.kind,
                                              insertion.filesystemIdentity, insertion.componentNamePool};
  // The bound covers the sealed directory, the names below it and the nodes that go: two names and
  // a replaced subtree of five nodes make 2 + 1 + 5 = 8.
  IndexNodePathMutationResult mutation = withOwnershipFloor(rest.size() + 1 + change.removed.nodeCount, [&] {
    return IndexNodePathMutation::insert(edit, original, counterpart, &ownershipTracker_);
  });
  if (mutation.discardedSubtree) {
    metadataStore_.removeAssociations(*mutation.discardedSubtree);
  }
  // Nodes along the path may have been rebuilt, so their associations move from the old tree to
  // the new. The item's new metadata follows, so that a carried-over record cannot replace it.
  metadataStore_.transferAssociations(original, mutation.root, rest);
  if (insertion.metadata) {
    std::optional<IndexNodeView> reached = mutation.root;
    for (auto name = rest.begin(); reached && name != rest.end(); ++name) {
      reached = reached->children().find(*name);
    }
    if (reached) {
      metadataStore_.associate(insertion.metadata, *reached);
    }
  }
  // The walk above counted nodes and names; which child dictionaries were rebuilt is known only
  // from the mutation's result.
  change.removed = change.removed.adding(ScanBuilderLogicalStructureCounts::ofChildDictionaries(mutation.rebuiltDictionaryChange.removed));
  change.added = change.added.adding(ScanBuilderLogicalStructureCounts::ofChildDictionaries(mutation.rebuiltDictionaryChange.added));

  const std::int64_t sizeDelta = checkedSubtract(mutation.root.size(), original.size(), "node size overflow");
  const std::int64_t fileCountDelta = mutation.root.fileCount() - original.fileCount();
  // Moves the new root away, so the metadata and size steps that read it have to come before.
  entry = Child::immutable(std::move(mutation.root));
  shell.applyChildChange(entry, sizeDelta, fileCountDelta);
  applyLogicalStructureChange(change);
  // The edit stays within a sealed subtree, so what goes and what comes are both counted as
  // sealed.
  applyRepresentationChange(
      {ScanBuilderRepresentationCounts::asSealed(change.removed), ScanBuilderRepresentationCounts::asSealed(change.added)});
  return {sizeDelta, fileCountDelta};
}

ScanBuilderInsertResult ScanBuilder::replaceChild(Node& shell, Child& entry, const ScanBuilderInsertion& insertion,
                                                  std::size_t index, std::optional<IndexNode>& displaced) {
  displaced.reset();
  // The old child is counted, forgotten and copied out while it is still whole; all of this has to
  // precede the assignment that overwrites the entry.
  const SubtreeCounts leaving = subtreeCounts(entry);
  forgetCurrentOnlyStorages(entry, cachedCounterpart(shell, entry.name()), leaving.structure.nodeCount);
  // Must come before the new child is attached: if that carries the same identity, erasing
  // afterwards would remove the new location instead of the old.
  forgetMutableDirectoryIdentities(entry);
  if (entry.isMutable()) {
    std::int64_t rebuilt = 0;
    std::int64_t reservations = 0;
    // Metadata is taken out by sealed node, so a shell is first turned into a snapshot. The two
    // counters it fills in are not needed here.
    displaced = shellSnapshot(entry.shell(), rebuilt, reservations);
  } else {
    displaced = entry.sealed();
  }
  const std::int64_t sizeBefore = entry.size();
  const auto fileCountBefore = static_cast<std::int64_t>(entry.fileCount());
  // Other references may keep the old shell alive, and it must not go on pointing to a parent that
  // no longer holds it.
  if (entry.isMutable()) {
    entry.shell().parent = nullptr;
  }

  BuiltChild built = buildChild(shell, insertion, index, std::nullopt);
  // The new child has the same name and takes the same place, so the map needs no insertion or
  // removal and its capacity is unchanged.
  entry = std::move(built.child);
  attachChild(shell, entry);
  const std::int64_t sizeDelta = checkedSubtract(entry.size(), sizeBefore, "node size overflow");
  const std::int64_t fileCountDelta = static_cast<std::int64_t>(entry.fileCount()) - fileCountBefore;
  shell.applyChildChange(entry, sizeDelta, fileCountDelta);
  applyLogicalStructureChange({leaving.structure, built.counts.structure});
  applyRepresentationChange({leaving.representation, built.counts.representation});
  return {sizeDelta, fileCountDelta};
}

void ScanBuilder::forgetCurrentOnlyStorages(const Child& leaving, std::optional<IndexNodeView> counterpart,
                                            std::uint64_t nodeBound) {
  withOwnershipFloor(nodeBound, [&] {
    // An explicit stack stands in for recursion, so a very deep tree cannot exhaust the call
    // stack.
    std::vector<std::pair<const Child*, std::optional<IndexNodeView>>> pending{{&leaving, counterpart}};
    while (!pending.empty()) {
      // Copied out rather than bound by reference, since pop_back destroys the element.
      const auto [child, childCounterpart] = pending.back();
      pending.pop_back();
      if (!child->isMutable()) {
        // A sealed subtree is handed over whole with its counterpart, so the walk does not go
        // below it.
        ownershipTracker_.recordReplacement(child->sealed(), childCounterpart);
        continue;
      }
      // A shell owns nothing itself; its children are matched in its own cached storage, else in
      // its counterpart.
      const Node& shell = child->shell();
      const std::optional<IndexNodeView> reference = shell.cachedSnapshot ? borrowed(shell.cachedSnapshot) : childCounterpart;
      for (const Child& grandchild : shell.children.entries()) {
        // A child without a match is still visited, with no counterpart, so that its storage is
        // forgotten too.
        pending.emplace_back(&grandchild, reference ? reference->children().find(grandchild.name()) : std::nullopt);
      }
    }
  });
}

void ScanBuilder::forgetMutableDirectoryIdentities(const Child& leaving) {
  // The table holds directory shells, and a sealed child has none below it.
  if (!leaving.isMutable()) {
    return;
  }
  std::vector<const Node*> pending{&leaving.shell()};
  while (!pending.empty()) {
    const Node* shell = pending.back();
    pending.pop_back();
    // A shell without an identity was not entered in the table, but its children may have been, so
    // the walk goes on below it.
    if (const std::optional<HardlinkID> identity = shell->filesystemIdentity()) {
      mutableDirectoryByIdentity_.erase(*identity);
    }
    for (const Child& child : shell->children.entries()) {
      if (child.isMutable()) {
        pending.push_back(&child.shell());
      }
    }
  }
}

}  // namespace quorrel
