#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/index/metadata/FilesystemItemMetadata.h"
#include "core/coverage/records/FilesystemMetadataCaptureDisposition.h"
#include "core/coverage/records/FilesystemMetadataCapturePolicy.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "core/index/metadata/FilesystemMetadataStore.h"
#include "core/index/tree/HardlinkID.h"
#include "core/index/tree/IndexNode.h"
#include "core/index/tree/IndexNodeAllocationOwnershipTracker.h"
#include "core/index/builder/IndexedFilesystemPath.h"
#include "core/index/records/NodeKind.h"
#include "core/index/tree/NodeName.h"
#include "core/index/builder/ScanBuilderChild.h"
#include "core/index/builder/ScanBuilderDirectoryTable.h"
#include "core/index/builder/ScanBuilderIgnoredInputCounts.h"
#include "core/index/builder/ScanBuilderInsertResult.h"
#include "core/index/builder/ScanBuilderInsertion.h"
#include "core/index/builder/ScanBuilderLogicalStructureCounts.h"
#include "core/index/builder/ScanBuilderNode.h"
#include "core/index/builder/ScanBuilderPredecessor.h"
#include "core/index/builder/ScanBuilderRemovalResult.h"
#include "core/index/builder/ScanBuilderRepresentationCounts.h"
#include "core/index/builder/ScanSubtreeAdoptionStatistics.h"
#include "core/index/builder/ScanSubtreeAdoptionStatisticsTracker.h"
#include "core/index/metadata/ScanFileLinkMultiplicity.h"
#include "platform/memory/PrefaultedChunkSource.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

class ScanComponentNamePool;

// Turns the records of a running scan into an index tree that can be published at any moment.
//
// Directories that may still receive items are mutable shells (ScanBuilderNode); everything
// final is sealed: an immutable IndexNode subtree that is never changed in place. Files and
// symbolic links are sealed leaves from the start; a directory is sealed when the scanner reports
// it complete (completeDirectory), which converts its shell subtree into storages, or, on a
// rescan with a predecessor, puts the previous tree's unchanged node in its place. The root stays
// a shell. A snapshot shares every sealed subtree and every unchanged shell's cached storage with
// earlier snapshots, so its cost follows what changed.
//
// The counters are kept exactly and incrementally from what each operation changes: the logical
// ones describe the tree, the representation ones split the same figures between shells and
// sealed nodes. One exception, by design: a directory adopted at sealing brings its children maps
// without counting them, so a later edit inside it can ask a map counter to drop below zero; the
// counter then stops at zero and saturatedCounterChangeCount() counts the event.
//
// Bad input never stops the process: a path outside the scan root, the root path where an item is
// expected, a missing item and an unknown completion change nothing and are counted
// (ignoredInputCounts()). Missing directories on an inserted path are created as shells.
//
// One owner, no lock. Storages returned by snapshot() and finalize() are never written again and
// may be read on any thread.
class ScanBuilder {
 public:
  using Node = ScanBuilderNode;
  using Child = ScanBuilderChild;

  // Where a directory shell with an identity lives, for the fast path of completeDirectory.
  using MutableDirectoryLocation = quorrel::MutableDirectoryLocation;

  struct IndexedPaths {
    std::vector<IndexedFilesystemPath> files;
    std::vector<IndexedFilesystemPath> directories;  // a directory precedes everything below it
  };

  struct FinalizedTree {
    IndexNode root;
    FilesystemMetadataStore metadataStore;  // its associations refer to the storages of `root`
  };

  // A builder with a name pool of its own and no predecessor.
  ScanBuilder(std::string scanRootPath, std::optional<std::string> rootName, SharedItemMetadata rootMetadata,
              const std::optional<HardlinkID>& rootIdentity, FilesystemMetadataCapturePolicy metadataCapturePolicy);
  // The root is named by `rootName`, else by the root path; its date is the time of construction
  // until setRootModificationTime gives the folder's own.
  ScanBuilder(std::string scanRootPath, std::optional<std::string> rootName, SharedItemMetadata rootMetadata,
              const std::optional<HardlinkID>& rootIdentity, FilesystemMetadataCapturePolicy metadataCapturePolicy,
              std::shared_ptr<ScanComponentNamePool> componentNamePool,
              std::optional<ScanBuilderPredecessor> predecessor);
  ScanBuilder(const ScanBuilder&) = delete;
  ScanBuilder& operator=(const ScanBuilder&) = delete;
  ~ScanBuilder();

  // Dates the root with its folder's modification time, which the scan reads before any item: no
  // record comes for the root itself, and a query or a view shows its date like any folder's.
  void setRootModificationTime(Timestamp mtime);

  // Inserts or updates the item at `path`: missing directories become shells dated `mtime`, an
  // item of another kind in the way is replaced, and a file or symbolic link that matches the
  // predecessor's node is adopted. Records the capture disposition when one is given.
  // `inLastInsertionFolder` is the caller's word that `path` is the folder of the path inserted
  // last followed by a name (a scanner marks such records): the name is then taken as what follows
  // the cursor's directory, without comparing the two, while the cursor is still where that
  // insertion left it.
  void insert(std::string_view path, std::int64_t size, Timestamp mtime, NodeKind kind, SharedItemMetadata metadata,
              const std::optional<HardlinkID>& filesystemIdentity,
              std::optional<FilesystemMetadataCaptureDisposition> metadataCaptureDisposition,
              ScanFileLinkMultiplicity linkMultiplicity, bool inLastInsertionFolder = false);
  // Takes out the item at `path` with everything below it; false when nothing is there. Emptied
  // directories stay.
  bool remove(std::string_view path);
  // Seals the directory at `path` that carries `filesystemIdentity`. True when it is sealed after
  // the call (now or before); false when no such directory is found.
  bool completeDirectory(std::string_view path, const HardlinkID& filesystemIdentity);
  // The current tree, sharing everything unchanged with earlier snapshots.
  IndexNode snapshot();
  // The last snapshot and the builder's metadata store; the builder takes no further edits. Ends
  // its burst of node allocations (PrefaultedChunkSource::Burst).
  FinalizedTree finalize();

  // The date of the file at `path`; nothing for a directory, a symbolic link, the root, a path
  // outside it or a missing item.
  std::optional<Timestamp> mtime(std::string_view path) const;
  // The size of the file at `path` when it carries exactly that device and inode.
  std::optional<std::int64_t> fileSize(std::string_view path, const HardlinkID& matching) const;
  // The files and directories at and below `path` with their identities (symbolic links are
  // left out); empty for the root itself, a path outside it or a missing item.
  IndexedPaths indexedPaths(std::string_view path) const;
  // The identity of the directory that received the last inserted item, when `path` names it:
  // in scan order the next record's parent, found without a walk from the root. Nothing when
  // `path` names another item, or that directory has no identity.
  std::optional<HardlinkID> lastInsertionDirectoryIdentity(std::string_view path) const noexcept;
  // Insertions that changed or replaced an item already in the tree, and removals. While it stays
  // put, every item inserted since is as it was inserted, at the path it was inserted at (a seal
  // or an adoption keeps it so); insertions of new items leave it.
  std::uint64_t itemChangeCount() const noexcept { return itemChangeCount_; }

  ScanBuilderLogicalStructureCounts logicalStructureCounts() const noexcept { return logical_; }
  ScanBuilderRepresentationCounts representationCounts() const noexcept { return representation_; }
  FilesystemMetadataSnapshot metadataSnapshot() { return metadataStore_.snapshot(); }

  const std::string& scanRootPath() const noexcept { return scanRootPath_; }
  const NodeName& rootName() const noexcept { return rootName_; }
  const std::shared_ptr<ScanComponentNamePool>& componentNamePool() const noexcept { return componentNamePool_; }
  Timestamp createdAt() const noexcept { return createdAt_; }
  // The shells' totals are current when read through here.
  Node& root() noexcept {
    settleAncestorTotals();
    return *root_;
  }
  const Node& root() const noexcept {
    settleAncestorTotals();
    return *root_;
  }
  bool isFinalized() const noexcept { return isFinalized_; }
  const std::optional<ScanBuilderPredecessor>& predecessor() const noexcept { return predecessor_; }
  const ScanSubtreeAdoptionStatistics& adoptionStatistics() const noexcept { return adoptionStatistics_.statistics(); }
  const FilesystemMetadataStore& metadataStore() const noexcept { return metadataStore_; }
  const ScanBuilderDirectoryTable& mutableDirectoryByIdentity() const noexcept {
    return mutableDirectoryByIdentity_;
  }

  // Immutable storages built since the owner last reset it (after each publication) that the
  // last snapshot does not share.
  IndexNodeAllocationOwnershipTracker& currentOnlyImmutableOwnershipTracker() noexcept { return ownershipTracker_; }
  // Set by the owner while a publication runs; the builder never reads it.
  bool publicationAllocationAccountingInFlight = false;

  // The largest number of shells seen after any insertion (1 at construction).
  std::uint64_t maximumMutableNodeShellCount() const noexcept { return maximumMutableNodeShellCount_; }
  // Storages built by the last snapshot() or finalize(), and how many of their children maps
  // were created pre-sized.
  std::int64_t lastConversionRebuiltNodeCount() const noexcept { return lastConversionRebuiltNodeCount_; }
  std::int64_t lastConversionChildReservationCount() const noexcept { return lastConversionChildReservationCount_; }
  // Shells the last completeDirectory took out of the mutable representation (1 for an
  // adoption), and the storages it built.
  std::int64_t lastSealShellVisitCount() const noexcept { return lastSealShellVisitCount_; }
  std::int64_t lastSealRebuiltNodeCount() const noexcept { return lastSealRebuiltNodeCount_; }

  const ScanBuilderIgnoredInputCounts& ignoredInputCounts() const noexcept { return ignoredInputCounts_; }
  // Counter changes whose removed figure exceeded a children-map counter (possible only after
  // an adoption), which then stopped at zero.
  std::uint64_t saturatedCounterChangeCount() const noexcept { return saturatedCounterChangeCount_; }
  // Likewise for the node count of the ownership tracker, which does not know adopted nodes nor
  // storages sealed since the last snapshot once the owner has reset it.
  std::uint64_t saturatedOwnershipChangeCount() const noexcept { return saturatedOwnershipChangeCount_; }

  // The adoption tests of a rescan (ScanBuilderAdoption.cpp). On a hit, `previousRecord` holds the
  // previous tree's metadata record of the counterpart (none when it has none), which the adopted
  // node then takes over: it is looked up once.
  static ScanLeafAdoptionOutcome leafAdoptionOutcome(const ScanBuilderInsertion& insertion, std::optional<IndexNodeView> counterpart,
                                                     const FilesystemMetadataSnapshot* predecessorMetadata,
                                                     SharedItemMetadata& previousRecord);
  static ScanDirectoryAdoptionOutcome directoryAdoptionOutcome(const Node& shell, std::optional<IndexNodeView> counterpart,
                                                               const FilesystemMetadataSnapshot* predecessorMetadata,
                                                               SharedItemMetadata& previousRecord);

 private:
  // A changed child of a shell a snapshot rebuilds: its name and, while it is stored, where
  // (taken out: none).
  struct ChangedChild {
    std::string_view name;
    const Child* child = nullptr;
  };
  struct SubtreeCounts {
    ScanBuilderLogicalStructureCounts structure;
    ScanBuilderRepresentationCounts representation;
  };
  struct BuiltChild {
    Child child;
    SubtreeCounts counts;
  };
  struct SettlementConversion {
    IndexNode snapshot;
    ScanBuilderLogicalStructureCounts mutableStructure;
    std::uint64_t immutableChildDictionaryCapacity = 0;
    std::uint64_t immutableChildDictionaryCount = 0;
    std::uint64_t immutableChildDictionaryEstimatedBytes = 0;
  };
  // The figures one seal moves from the shells to the sealed nodes.
  struct SealFigures {
    ScanBuilderLogicalStructureCounts leaving;   // node count, name bytes and map figures of the shells
    ScanBuilderLogicalStructureCounts entering;  // map figures of the storages built
  };
  struct RemovalStep {
    ScanBuilderRemovalResult result;
    std::int64_t delta = 0;
    std::int64_t fileCountDelta = 0;
  };
  // A shell on an insertion's or removal's path and the entry of the next shell in it.
  struct PathStep {
    Node* shell;
    Child* entry;
  };

  // The components of `path` below the scan root as views (into `path` or `storage`); false
  // when the path is outside the root. `plain` tells whether they are views into `path`.
  bool resolve(std::string_view path, std::vector<std::string_view>& views, std::vector<std::string>& storage,
               bool* plain = nullptr) const;

  // Whether `path`, in plain form, names the shell at `location`: its names up the shells' parents
  // to the root, then the root path. Compares names only, so no path is kept per directory.
  bool namesLocation(std::string_view path, const MutableDirectoryLocation& location) const noexcept;

  void applyLogicalStructureChange(const ScanBuilderLogicalStructureChange& change);
  void applyRepresentationChange(const ScanBuilderRepresentationChange& change);
  // The same for a change that only adds.
  void countAddition(const ScanBuilderLogicalStructureCounts& structure,
                     const ScanBuilderRepresentationCounts& representation);
  // What a new file or link adds (countAddition of its node's figures, as sealed), with the
  // non-empty directory its parent becomes when `parentWasEmpty`: only those fields, in place.
  void countNewLeaf(std::size_t nameByteCount, bool parentWasEmpty);
  // A shell's children map that grew from capacity `from` to `to`. Applied before the insertion's
  // own addition, so that a map figure that saturates stops at zero as one combined change would.
  void countChildDictionaryResize(std::uint64_t from, std::uint64_t to);

  // Insertion (ScanBuilderInsert.cpp).
  // From `start` (the root, or the cursor's shell with pathSteps_ holding the shells above it),
  // where `lookup` looked up the first component; `terminal` becomes the shell that received the
  // item as a direct child, if one did.
  void insertAlongPath(const ScanBuilderInsertion& insertion, Node& start, ScanBuilderChildMap::Lookup lookup,
                       Node*& terminal, std::optional<IndexNode>& displaced, bool defersAncestors);
  // Adds an insertion's change of size and count to the shells on pathSteps_, or with
  // `defersAncestors` (an item of the cursor's directory, whose ancestors are marked already) owes
  // it to them.
  void addToAncestors(const ScanBuilderInsertResult& result, bool defersAncestors);
  // Adds what the cursor's ancestors are owed to them. Every operation but an insertion at the
  // cursor does so first, and so does every read of the shells through root().
  void settleAncestorTotals() const noexcept;
  // The cursor's shell when `path` names a direct child of the cursor's directory (the child's
  // name then becomes the only component); else nothing.
  Node* cursorShellFor(std::string_view path);
  // The same for a `path` known to be the last insertion's folder and a name, while the cursor
  // still holds that folder.
  Node* lastInsertionFolderShellFor(std::string_view path);
  // For a plain `path` that shares upper folders with the last cursor's directory (whose steps
  // pathSteps_ still holds): how many of those steps lead to the deepest shared shell, with
  // componentViews_ set to the path's names below it (at least one). Nothing otherwise, and for a
  // path that needs resolving in full.
  std::optional<std::size_t> sharedCursorDepth(std::string_view path);
  // After a walk that resumed at pathSteps_[depth] (0: from the root).
  void placeCursor(std::string_view path, Node& shell, std::size_t depth);
  // What the item does at the shell that handles it, where `lookup` looked up its name at `index`.
  ScanBuilderInsertResult insertAt(Node& shell, const ScanBuilderInsertion& insertion, std::size_t index,
                                   const ScanBuilderChildMap::Lookup& lookup, std::optional<IndexNode>& displaced);
  // A new file or link (nearly every record of a scan): one sealed node, no subtree to count.
  ScanBuilderInsertResult createLeaf(Node& shell, const ScanBuilderInsertion& insertion, std::size_t index,
                                     const ScanBuilderChildMap::Lookup& absent);
  ScanBuilderInsertResult createChild(Node& shell, const ScanBuilderInsertion& insertion, std::size_t index,
                                      const ScanBuilderChildMap::Lookup& absent);
  ScanBuilderInsertResult updateInPlace(Node& shell, Child& entry, const ScanBuilderInsertion& insertion);
  ScanBuilderInsertResult editBelowSealed(Node& shell, Child& entry, const ScanBuilderInsertion& insertion,
                                          std::size_t index);
  ScanBuilderInsertResult replaceChild(Node& shell, Child& entry, const ScanBuilderInsertion& insertion,
                                       std::size_t index, std::optional<IndexNode>& displaced);
  // `nameHash`, when known, is the name pool's hash of the name at `index` (a lookup's), so that
  // the pool does not hash it again.
  BuiltChild buildChild(Node& parent, const ScanBuilderInsertion& insertion, std::size_t index,
                        std::optional<std::size_t> nameHash);
  Child buildOneNode(Node& parent, const ScanBuilderInsertion& insertion, std::size_t index,
                     std::optional<std::size_t> nameHash);
  // The file or link `insertion` makes under `name`, counted and filed as new.
  IndexNode newLeaf(const ScanBuilderInsertion& insertion, std::string_view name, std::optional<std::size_t> nameHash);
  // A child just stored in `parent`: a shell learns its parent and is entered by identity.
  void attachChild(Node& parent, Child& entry);
  // What a leaving child owned goes from the ownership tracker; `nodeBound` is its node count.
  void forgetCurrentOnlyStorages(const Child& leaving, std::optional<IndexNodeView> counterpart, std::uint64_t nodeBound);
  void forgetMutableDirectoryIdentities(const Child& leaving);

  // Sealing and snapshots (ScanBuilderSealing.cpp).
  SealFigures seal(Node& parent, Child& entry);
  // Marks the shells above `shell` as holding a change, up to the first that already does.
  static void markAncestorsChanged(Node& shell);
  SettlementConversion settle(Node& shell, std::int64_t& rebuiltNodeCount, std::int64_t& childReservationCount);
  const IndexNode& shellSnapshot(Node& shell, std::int64_t& rebuiltNodeCount, std::int64_t& childReservationCount);
  // Fills staleShells_ with `shell` and the stale shells below it, parents first, and
  // changedChildren_ with what changed in each; takes the marks off.
  void listStaleShells(Node& shell);
  // Its steps: a cached shell's marked children, and a child shell that needs a new storage.
  void listMarkedChildren(Node& shell);
  void listIfStale(Child& child);
  void applySealFigures(const SealFigures& figures);
  // A storage's children map built pre-sized from scratch: from a shell that keeps its children,
  // or from one that is leaving the tree and hands them over (it is left empty).
  IndexNodeChildren freshChildren(const Node& shell);
  // The shell's last storage's children with `changed` put in, replaced or taken out.
  IndexNodeChildren withChangedChildren(const Node& shell, std::span<const ChangedChild> changed);
  IndexNodeChildren takeChildren(Node& shell);
  IndexNodeChildren childrenInNameOrder();

  // Removal (ScanBuilderRemoval.cpp).
  RemovalStep removeAlongPath(std::span<const std::string_view> components);
  RemovalStep removeChild(Node& shell, Child& entry);
  RemovalStep removeBelowSealed(Node& shell, Child& entry, std::span<const std::string_view> rest);

  // The node at the same name in `shell`'s cached storage: the reference counterpart.
  static std::optional<IndexNodeView> cachedCounterpart(const Node& shell, std::string_view name) noexcept;
  static SubtreeCounts subtreeCounts(const Child& child);
  static ScanBuilderLogicalStructureCounts sealedSubtreeCounts(IndexNodeView subtree);
  // The figures of the shell itself (its own children map, not its children).
  static ScanBuilderLogicalStructureCounts countsOfShell(const Node& shell);
  // Runs `edit`, which feeds the ownership tracker and takes at most `nodeBound` nodes from it.
  // The tracker may be asked for nodes it does not hold: nodes adopted from a predecessor were
  // never counted, and storages sealed after the last snapshot was built (the snapshot kept the
  // equal shell storages) were forgotten by the reset after publication. The node count then
  // stops at zero instead of stopping the process.
  template <typename Edit>
  decltype(auto) withOwnershipFloor(std::uint64_t nodeBound, Edit&& edit);

  std::string scanRootPath_;
  std::shared_ptr<ScanComponentNamePool> componentNamePool_;
  NodeName rootName_;
  Timestamp createdAt_;
  ScanBuilderNodeRef root_;
  FilesystemMetadataStore metadataStore_;
  bool isFinalized_ = false;
  std::optional<ScanBuilderPredecessor> predecessor_;
  ScanSubtreeAdoptionStatisticsTracker adoptionStatistics_;
  ScanBuilderLogicalStructureCounts logical_;
  ScanBuilderRepresentationCounts representation_;
  IndexNodeAllocationOwnershipTracker ownershipTracker_;
  std::uint64_t maximumMutableNodeShellCount_ = 1;
  ScanBuilderDirectoryTable mutableDirectoryByIdentity_;
  std::int64_t lastConversionRebuiltNodeCount_ = 0;
  std::int64_t lastConversionChildReservationCount_ = 0;
  std::int64_t lastSealShellVisitCount_ = 0;
  std::int64_t lastSealRebuiltNodeCount_ = 0;
  ScanBuilderIgnoredInputCounts ignoredInputCounts_;
  std::uint64_t saturatedCounterChangeCount_ = 0;
  std::uint64_t saturatedOwnershipChangeCount_ = 0;
  std::uint64_t itemChangeCount_ = 0;
  // Keeps the node allocators' chunk made ready ahead until the last running scan is done.
  PrefaultedChunkSource::Burst nodeBurst_ = PrefaultedChunkSource::shared().beginBurst();

  // The directory that received the last inserted item, and its shell; pathSteps_ then holds
  // the shells above it. A walk moves it to its item's directory (and clears it for a path that
  // is not plain or a walk that ends below a sealed node); every removal and every seal clears it.
  // Only an insertion places it, so while it is set it holds the last insertion's folder.
  struct InsertionCursor {
    std::string directoryPath;
    Node* shell = nullptr;
    // Where in directoryPath the name of each shell on pathSteps_ ends, and where the scan root's
    // own text ends (a slash from there on lies below the root).
    std::vector<std::size_t> nameEnds;
    std::size_t rootEnd = 0;
  } cursor_;
  // A scan inserts a folder's items one after another, and each adds its size and count to every
  // shell up to the root (a dozen deep): while items go to the cursor's directory, those totals are
  // summed here instead and added to the shells above it once. Only while the shells on pathSteps_
  // are marked changed and need a snapshot already (set by the insertion that placed the cursor,
  // cleared by a snapshot), so that adding the sum later leaves them as adding each would have.
  struct OwedTotals {
    std::int64_t size = 0;
    std::int64_t fileCount = 0;
  };
  mutable OwedTotals owedToCursorAncestors_;
  bool cursorAncestorsMarked_ = false;

  // Scratch space reused by every call, so that the hot path allocates nothing of its own.
  std::vector<std::string_view> componentViews_;
  std::vector<std::string> componentStorage_;
  std::vector<PathStep> pathSteps_;
  std::vector<Node*> shellOrder_;
  // A shell a snapshot rebuilds, with its changed children in changedChildren_.
  struct StaleShell {
    Node* shell;
    std::size_t firstChange;
    std::size_t endChange;
  };
  std::vector<StaleShell> staleShells_;
  std::vector<ChangedChild> changedChildren_;
  struct ChildSortScratch {
    // A child's name, the name's first 8 bytes as a big-endian number, which orders most pairs of
    // names without a byte-by-byte compare, and the child's place in `added`: plain values, so
    // that sorting them copies words rather than moving nodes.
    struct Named {
      std::uint64_t prefix;
      std::string_view name;
      std::uint32_t position;
    };
    std::vector<Named> named;
    std::vector<IndexNode> added;  // in the order they were added
    std::vector<IndexNode> nodes;  // in name order, when `added` is not

    void add(IndexNode&& node);
  } sortScratch_;
  std::vector<IndexNodeChildren::Change> childChanges_;
};

template <typename Edit>
decltype(auto) ScanBuilder::withOwnershipFloor(std::uint64_t nodeBound, Edit&& edit) {
  if (ownershipTracker_.shape().nodeCount >= nodeBound) {
    return edit();
  }
  // Lend the tracker `nodeBound` nodes for the edit, then take back what is left of them.
  ownershipTracker_.apply({{}, {nodeBound, 0, 0, 0}});
  struct TakeBack {
    ScanBuilder& builder;
    std::uint64_t lent;
    ~TakeBack() {
      const std::uint64_t left = builder.ownershipTracker_.shape().nodeCount;
      if (left < lent) {
        ++builder.saturatedOwnershipChangeCount_;
      }
      builder.ownershipTracker_.apply({{std::min(left, lent), 0, 0, 0}, {}});
    }
  } takeBack{*this, nodeBound};
  return edit();
}

}  // namespace quorrel
