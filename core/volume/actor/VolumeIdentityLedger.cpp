#include "core/volume/actor/VolumeIdentityLedger.h"

#include <algorithm>

#include "core/index/builder/ScanBuilderNode.h"
#include "core/index/tree/PathContainment.h"
#include "platform/fs/FilePath.h"
#include "platform/invariant/Invariant.h"

namespace quorrel {
namespace {

// Parent and leaf of an absolute path (views into it); nothing when the path has no parent to
// refer to.
std::optional<std::pair<std::string_view, std::string_view>> ledgerParentAndLeaf(std::string_view path) {
  const std::size_t slash = lastSlashIn(path);
  if (slash == std::string_view::npos || slash + 1 == path.size()) {
    return std::nullopt;
  }
  return std::pair{slash == 0 ? std::string_view("/") : path.substr(0, slash), path.substr(slash + 1)};
}

// The last component of a path: two paths whose last components differ are different paths.
std::string_view ledgerLastComponent(std::string_view path) { return path.substr(path.rfind('/') + 1); }

// The allocated size a scanned name of a file carries, whether or not it is charged to it; nothing
// when the scan could not tell.
std::optional<std::int64_t> ledgerCarriedFileSize(const ScanRecord& record) {
  const bool sizeUnknown = (record.packedFlags & 0b11) == 0b01;
  return sizeUnknown || record.storedSize <= 0 ? std::nullopt : std::optional(record.storedSize);
}

// The size a record carries when its name is charged as scanned, and when it owns its file.
struct LedgerCharges {
  std::int64_t stored = 0;
  std::int64_t plain = 0;
};

LedgerCharges ledgerCharges(const ScanRecord& record) {
  const int sizeMode = record.packedFlags & 0b11;
  return {(sizeMode & 0b01) == 0 ? record.storedSize : 0, sizeMode == 1 ? 0 : record.storedSize};
}

std::optional<HardlinkID> ledgerBuilderIdentity(ScanBuilder& builder, std::string_view path) {
  if (const std::optional<HardlinkID> identity = builder.lastInsertionDirectoryIdentity(path)) {
    return identity;
  }
  const auto components = PathContainment::relativeComponents(path, builder.scanRootPath());
  if (!components) {
    return std::nullopt;
  }
  if (components->empty()) {
    return builder.root().filesystemIdentity();
  }
  std::vector<std::string_view> views(components->begin(), components->end());
  const std::optional<ScanBuilder::Child> child = builder.root().descendant(views);
  return child ? child->filesystemIdentity() : std::nullopt;
}

// Inserts a scanned record into `builder`, charged `charge`; its metadata goes with it.
void ledgerInsert(ScanBuilder& builder, ScanRecord& record, std::int64_t charge, bool inLastInsertionFolder) {
  builder.insert(record.path, charge, record.mtime, record.kind, std::move(record.metadata), record.hardlink,
                 record.metadataCaptureDisposition, record.fileLinkMultiplicity(), inLastInsertionFolder);
}

// Insertions the builder left out (a path outside its root, or the root's own).
std::uint64_t ledgerIgnoredInsertions(const ScanBuilder& builder) {
  const ScanBuilderIgnoredInputCounts& ignored = builder.ignoredInputCounts();
  return ignored.insertionsOutsideRoot + ignored.insertionsOfRoot;
}

// A scanned folder is where it was scanned, below the folder the builder has at its parent path.
void ledgerStoreScannedFolder(FolderPathTable& folders, const ScanRecord& record, ScanBuilder& builder) {
  if (record.hardlink) {
    // Split once: the parent is found by the path above the folder's name, and kept by it.
    const std::optional<FolderPathTable::PathSplit> split = FolderPathTable::splitPath(record.path);
    folders.store(*record.hardlink, record.path, split,
                  split ? ledgerBuilderIdentity(builder, split->above) : std::nullopt);
  }
}

}  // namespace

VolumeIdentityLedger::VolumeIdentityLedger(std::optional<std::uint64_t> primaryDevice,
                                           std::weak_ptr<ScanComponentNamePool> namePool, const std::string& rootPath,
                                           const std::optional<HardlinkID>& rootIdentity)
    : domain_{primaryDevice},
      registry_(domain_, std::move(namePool)),
      directoryPaths_(domain_),
      scannedOwners_(domain_) {
  if (rootIdentity) {
    directoryPaths_.store(*rootIdentity, rootPath, std::nullopt);
  }
}

VolumeIdentityLedger::~VolumeIdentityLedger() {
  // A name per file and folder: a million take tens of milliseconds to free, which would hold up
  // whoever drops the ledger (the actor's queue, or the main thread as the app ends).
  if (registry_.retainedOwnerCount() + directoryPaths_.size() < kNamesFreedInPlace) {
    return;
  }
  ComputeExecutor::shared().post([registry = std::move(registry_), folders = std::move(directoryPaths_)]() mutable {
    const FileIdentityRegistry releasedRegistry = std::move(registry);
    const FolderPathTable releasedFolders = std::move(folders);
  });
}

void VolumeIdentityLedger::reserveLike(const VolumeIdentityLedger& other) {
  registry_.reserveRetained(other.registry_.retainedOwnerCount());
  directoryPaths_.reserve(other.directoryPaths_.size());
}

void VolumeIdentityLedger::scanFinished() {
  ownersGrowth_.end();
  scannedOwners_.clear();
  lastKeptFolder_.reset();
  directoryPaths_.forgetConfirmedPlaces();
}

void VolumeIdentityLedger::storeDirectoryPath(Tree& tree, const HardlinkID& identity, const std::string& path) {
  const auto split = ledgerParentAndLeaf(path);
  directoryPaths_.store(identity, path, split ? tree.itemAt(split->first).identity : std::nullopt);
}

FileIdentityRegistry::PathReference VolumeIdentityLedger::pathReference(Tree& tree, std::string_view path) const {
  const auto split = ledgerParentAndLeaf(path);
  if (!split) {
    return FileIdentityRegistry::PathReference::fullPath(std::string(path));
  }
  const auto& [parent, leaf] = *split;
  const std::optional<HardlinkID> parentIdentity = tree.itemAt(parent).identity;
  if (parentIdentity && domain_.primaryDevice && *domain_.primaryDevice == parentIdentity->dev &&
      directoryPaths_.isAt(*parentIdentity, parent)) {
    return FileIdentityRegistry::PathReference::localDirectory(parentIdentity->ino, NodeName(leaf));
  }
  return FileIdentityRegistry::PathReference::fullPath(std::string(path));
}

FileIdentityRegistry::PathReference VolumeIdentityLedger::builderPathReference(std::string_view path,
                                                                              ScanBuilder& builder) {
  const auto split = ledgerParentAndLeaf(path);
  if (!split) {
    return FileIdentityRegistry::PathReference::fullPath(std::string(path));
  }
  const auto& [parent, leaf] = *split;
  if (const std::optional<std::uint64_t> folder = builderFolderInode(parent, builder)) {
    return FileIdentityRegistry::PathReference::localDirectory(*folder, NodeName(leaf));
  }
  return FileIdentityRegistry::PathReference::fullPath(std::string(path));
}

std::optional<std::uint64_t> VolumeIdentityLedger::builderFolderInode(std::string_view path, ScanBuilder& builder) {
  // Only new items since: the builder's folder at the path is the same, and so is its place.
  const ScannedOwnerSizes::Stamp stamp = scannedOwnersStamp(builder);
  if (lastKeptFolder_ && lastKeptFolder_->stamp == stamp && lastKeptFolder_->path == path) {
    return lastKeptFolder_->inode;
  }
  const std::optional<HardlinkID> identity = ledgerBuilderIdentity(builder, path);
  if (identity && domain_.primaryDevice && *domain_.primaryDevice == identity->dev &&
      directoryPaths_.isAt(*identity, path)) {
    lastKeptFolder_ = KeptFolder{std::string(path), identity->ino, stamp};
    return identity->ino;
  }
  return std::nullopt;
}

std::optional<std::string> VolumeIdentityLedger::resolve(const FileIdentityRegistry::PathReference& reference) const {
  if (const auto* full = std::get_if<FileIdentityRegistry::PathReference::FullPath>(&reference.value)) {
    return full->path;
  }
  const auto& local = std::get<FileIdentityRegistry::PathReference::LocalDirectory>(reference.value);
  std::optional<std::string> path =
      domain_.primaryDevice ? directoryPaths_.path({*domain_.primaryDevice, local.parentInode}) : std::nullopt;
  if (!path) {
    return std::nullopt;
  }
  if (*path == "/") {
    path->clear();
  }
  *path += '/';
  *path += local.leafName.view();
  return path;
}

FileIdentityRegistry::Resolver VolumeIdentityLedger::resolver() const {
  return [this](const FileIdentityRegistry::PathReference& reference) { return resolve(reference); };
}

FileIdentityContainment VolumeIdentityLedger::containment(const HardlinkID& identity,
                                                          const std::unordered_set<std::string>& within) const {
  return registry_.containment(identity, within, resolver());
}

std::optional<std::int64_t> VolumeIdentityLedger::registerScanRecord(const ScanRecord& record, ScanBuilder& builder,
                                                                     bool compactsSingleLinks,
                                                                     const std::unordered_set<HardlinkID>& excluded) {
  if (record.kind == NodeKind::directory) {
    ledgerStoreScannedFolder(directoryPaths_, record, builder);
  }
  const auto [storedCharge, plainCharge] = ledgerCharges(record);
  if (record.kind != NodeKind::file || !record.hardlink) {
    return storedCharge;
  }
  const HardlinkID& identity = *record.hardlink;
  if (excluded.contains(identity)) {
    return 0;
  }
  if (registeredNewCompactedOwner(record, compactsSingleLinks)) {
    return plainCharge;
  }
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  if (const std::optional<std::string_view> ownerLeaf = registry_.retainedOwnerLeaf(identity)) {
    return registerFurtherName(record, builder, *ownerLeaf);
  }
  if (!registry_.hasCompactedOwner(identity)) {  // a file met for the first time
    registry_.registerFirstOwner(identity, builderPathReference(record.path, builder), true);
    if (multiplicity != ScanFileLinkMultiplicity::single) {
      registry_.multiplicityUncertainOwners().insert(identity);
    }
    return plainCharge;
  }
  // A further name of a file whose owner keeps no name.
  if (builder.fileSize(record.path, identity) == std::nullopt) {
    return std::nullopt;
  }
  if (!(compactsSingleLinks && multiplicity == ScanFileLinkMultiplicity::single)) {
    registry_.restoreOwnerPath(identity, builderPathReference(record.path, builder));
    if (multiplicity != ScanFileLinkMultiplicity::single) {
      registry_.multiplicityUncertainOwners().insert(identity);
    }
  }
  return storedCharge;
}

std::optional<std::int64_t> VolumeIdentityLedger::registerFurtherName(const ScanRecord& record, ScanBuilder& builder,
                                                                      std::string_view ownerLeaf) {
  const HardlinkID& identity = *record.hardlink;
  const auto [storedCharge, plainCharge] = ledgerCharges(record);
  const std::optional<std::int64_t> scannedSize = scannedOwners_.size(identity, scannedOwnersStamp(builder));
  // An owner still where the scan put it has a path that can be built, and a name whose last
  // component differs from the owner's is another name: that path is not built.
  std::optional<std::string> ownersPath;
  if (!scannedSize || ownerLeaf == ledgerLastComponent(record.path)) {
    ownersPath = ownerPath(identity);
    if (!ownersPath) {
      return std::nullopt;
    }
    if (*ownersPath == record.path) {
      registry_.raiseLinkedAllocatedSize(identity, storedCharge);
      return storedCharge;
    }
  }
  const std::int64_t size = registry_.linkedAllocatedSize(identity)
                                .or_else([&] { return scannedSize ? scannedSize : builder.fileSize(*ownersPath, identity); })
                                .value_or(plainCharge);
  registry_.recordLink(identity, builderPathReference(record.path, builder), size, false);
  registry_.raiseLinkedAllocatedSize(identity, storedCharge);
  return 0;
}

void VolumeIdentityLedger::insertNewCompactedOwner(ScanRecord& record, ScanBuilder& builder,
                                                   bool inLastInsertionFolder) {
  ledgerInsert(builder, record, ledgerCharges(record).plain, inLastInsertionFolder);
}

bool VolumeIdentityLedger::admitOtherScanRecord(ScanRecord& record, ScanBuilder& builder, bool compactsSingleLinks,
                                                bool inLastInsertionFolder) {
  const auto insert = [&](std::int64_t charge) { ledgerInsert(builder, record, charge, inLastInsertionFolder); };
  if (record.kind == NodeKind::directory) {
    insert(ledgerCharges(record).stored);
    ledgerStoreScannedFolder(directoryPaths_, record, builder);
    return true;
  }
  if (const std::optional<FileIdentityRegistry::FirstOwnerClaim> claim = claimFirstName(record, compactsSingleLinks)) {
    const std::int64_t charge = ledgerCharges(record).plain;
    const std::uint64_t ignoredBefore = ledgerIgnoredInsertions(builder);
    insert(charge);
    // Named by its folder, as nearly every first name is, its leaf name goes to the pool as it is.
    const auto split = ledgerParentAndLeaf(record.path);
    const std::optional<std::uint64_t> folder = split ? builderFolderInode(split->first, builder) : std::nullopt;
    if (folder) {
      registry_.settleFirstOwner(*claim, *folder, split->second);
    } else {
      registry_.settleFirstOwner(*claim, FileIdentityRegistry::PathReference::fullPath(record.path));
    }
    if (record.fileLinkMultiplicity() != ScanFileLinkMultiplicity::single) {
      registry_.multiplicityUncertainOwners().insert(claim->identity());
      if (ledgerIgnoredInsertions(builder) == ignoredBefore) {
        scannedOwners_.note(claim->identity(), charge, scannedOwnersStamp(builder));
      }
    }
    return true;
  }
  const std::optional<std::int64_t> charge = registerScanRecord(record, builder, compactsSingleLinks);
  if (charge) {
    insert(*charge);
  }
  return charge.has_value();
}

std::optional<FileIdentityRegistry::FirstOwnerClaim> VolumeIdentityLedger::claimFirstName(
    const ScanRecord& record, bool compactsSingleLinks) const {
  // A compacted owner keeps no name, so it needs no folder: it is registered before it goes in.
  if (record.kind != NodeKind::file || !record.hardlink ||
      (compactsSingleLinks && record.fileLinkMultiplicity() == ScanFileLinkMultiplicity::single)) {
    return std::nullopt;
  }
  return registry_.claimFirstOwner(*record.hardlink);
}

FileIdentityRegistry::RemovalOutcome VolumeIdentityLedger::removeReference(Tree& tree, const HardlinkID& identity,
                                                                          const std::string& path) {
  scannedOwners_.clear();  // an owner may change
  // A reference was stored in the form that held when it was made: as a full path while its
  // folder was not yet known, compactly once it was. Try the form of now first, then the others.
  const FileIdentityRegistry::PathReference current = pathReference(tree, path);
  FileIdentityRegistry::RemovalOutcome outcome = registry_.removeReference(identity, current, resolver());
  if (outcome.kind != FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
    return outcome;
  }
  std::vector<FileIdentityRegistry::PathReference> others{FileIdentityRegistry::PathReference::fullPath(path)};
  if (const auto split = ledgerParentAndLeaf(path)) {
    const std::optional<HardlinkID> parent = tree.itemAt(split->first).identity;
    if (parent && domain_.primaryDevice == parent->dev) {
      others.push_back(FileIdentityRegistry::PathReference::localDirectory(parent->ino, NodeName(split->second)));
    }
  }
  for (const FileIdentityRegistry::PathReference& other : others) {
    if (other == current) {
      continue;
    }
    outcome = registry_.removeReference(identity, other, resolver());
    if (outcome.kind != FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
      return outcome;
    }
  }
  return outcome;
}

std::optional<std::string> VolumeIdentityLedger::ownerPath(const HardlinkID& identity) const {
  const std::optional<FileIdentityRegistry::OwnerSlot> slot = registry_.ownerSlot(identity);
  if (!slot || slot->isCompacted()) {
    return std::nullopt;
  }
  return resolve(*slot->retained);
}

std::optional<VolumeIdentityLedger::ReconciledFile> VolumeIdentityLedger::reconcileFile(
    Tree& tree, const std::string& path, std::int64_t allocatedSize, const HardlinkID& identity,
    ScanFileLinkMultiplicity multiplicity, bool snapshotTier) {
  const std::optional<HardlinkID> old = tree.itemAt(path).identity;
  std::optional<FileIdentityRegistry::OwnerSlot> slot = registry_.ownerSlot(identity);
  std::optional<std::string> displacedFileName;
  if (old && *old != identity && (!slot || !slot->isCompacted())) {
    // The path now names another file: retire the one it named.
    const FileIdentityRegistry::RemovalOutcome outcome = removeReference(tree, *old, path);
    if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
      return std::nullopt;
    }
    if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::promoted) {
      tree.chargeFile(outcome.promotedPath, outcome.allocatedSize);
      displacedFileName = outcome.promotedPath;
    } else if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::aliasRemoved) {
      displacedFileName = ownerPath(*old);
    }
    slot = registry_.ownerSlot(identity);
  }
  const auto charged = [&](std::int64_t charge) { return ReconciledFile{charge, std::move(displacedFileName)}; };
  if (!slot) {
    const bool retains = !(multiplicity == ScanFileLinkMultiplicity::single && snapshotTier);
    registry_.registerFirstOwner(identity, pathReference(tree, path), retains);
    if (multiplicity != ScanFileLinkMultiplicity::single) {
      registry_.multiplicityUncertainOwners().insert(identity);
    }
    return charged(allocatedSize);
  }
  if (slot->isCompacted()) {
    const Tree::Item indexed = tree.itemAt(path);
    if (indexed.kind == NodeKind::file && indexed.identity == identity) {
      restoreOwnerPath(tree, path, identity, multiplicity, snapshotTier);
      return charged(allocatedSize);
    }
    return std::nullopt;
  }
  const std::optional<std::string> ownerPath = resolve(*slot->retained);
  if (!ownerPath) {
    return std::nullopt;
  }
  if (*ownerPath == path) {
    registry_.setLinkedAllocatedSize(identity, allocatedSize);
    return charged(allocatedSize);
  }
  registry_.recordLink(identity, pathReference(tree, path), allocatedSize, true);
  tree.chargeFile(*ownerPath, allocatedSize);
  return charged(0);
}

void VolumeIdentityLedger::restoreOwnerPath(Tree& tree, const std::string& path, const HardlinkID& identity,
                                            ScanFileLinkMultiplicity multiplicity, bool snapshotTier) {
  if (snapshotTier && multiplicity == ScanFileLinkMultiplicity::single) {
    return;
  }
  registry_.restoreOwnerPath(identity, pathReference(tree, path));
  if (multiplicity != ScanFileLinkMultiplicity::single) {
    registry_.multiplicityUncertainOwners().insert(identity);
  }
}

void VolumeIdentityLedger::moveFolder(Tree& tree, const HardlinkID& movedIdentity, const std::string& oldPath,
                                      const std::string& newPath) {
  scannedOwners_.clear();  // owners' names change
  const ScanBuilder::IndexedPaths moved = tree.indexedPaths(newPath);
  for (const IndexedFilesystemPath& directory : moved.directories) {
    if (directory.identity) {
      storeDirectoryPath(tree, *directory.identity, directory.path);
    } else if (directory.path == newPath) {
      storeDirectoryPath(tree, movedIdentity, directory.path);
    }
  }
  if (registry_.fullPathReferenceCount() < 1) {
    return;
  }
  for (const IndexedFilesystemPath& file : moved.files) {
    if (!file.identity) {
      continue;
    }
    const std::string former = file.path == newPath ? oldPath : oldPath + file.path.substr(newPath.size());
    registry_.moveReference(*file.identity, former, pathReference(tree, file.path));
  }
}

void VolumeIdentityLedger::registerInstalledRecord(Tree& tree, const ScanRecord& record, bool shared,
                                                   bool snapshotTier) {
  if (!record.hardlink) {
    return;
  }
  const HardlinkID& identity = *record.hardlink;
  if (record.kind == NodeKind::directory) {
    storeDirectoryPath(tree, identity, record.path);
    return;
  }
  if (record.kind != NodeKind::file) {
    return;
  }
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  const std::optional<FileIdentityRegistry::OwnerSlot> slot = registry_.ownerSlot(identity);
  if (!slot) {
    const bool retains = !(snapshotTier && multiplicity == ScanFileLinkMultiplicity::single && !shared);
    registry_.registerFirstOwner(identity, pathReference(tree, record.path), retains);
    if (retains && multiplicity != ScanFileLinkMultiplicity::single) {
      registry_.multiplicityUncertainOwners().insert(identity);
    }
    return;
  }
  if (slot->isCompacted()) {
    return;
  }
  const std::optional<std::string> ownerPath = resolve(*slot->retained);
  if (!ownerPath) {
    return;
  }
  // A further name carries the file's size too, though it is not charged to it: the installed tree
  // holds no size for a file shared with the rest of the tree.
  const std::optional<std::int64_t> carried = ledgerCarriedFileSize(record);
  if (*ownerPath != record.path) {
    if (carried) {
      registry_.recordLink(identity, pathReference(tree, record.path), *carried, true);
      return;
    }
    const std::int64_t plainCharge = (record.packedFlags & 0b11) == 1 ? 0 : record.storedSize;
    const std::int64_t size = registry_.linkedAllocatedSize(identity)
                                  .or_else([&] { return tree.fileSize(*ownerPath, identity); })
                                  .value_or(plainCharge);
    registry_.recordLink(identity, pathReference(tree, record.path), size, false);
    return;
  }
  if (carried) {
    registry_.setLinkedAllocatedSize(identity, *carried);
  }
}

std::unordered_map<HardlinkID, std::int64_t> VolumeIdentityLedger::liveSharedFileSizes(
    Tree& tree, const std::unordered_set<HardlinkID>& shared) const {
  std::unordered_map<HardlinkID, std::int64_t> sizes;
  for (const HardlinkID& identity : shared) {
    const std::optional<FileIdentityRegistry::OwnerSlot> slot = registry_.ownerSlot(identity);
    if (!slot || slot->isCompacted()) {
      continue;
    }
    const std::optional<std::string> ownerPath = resolve(*slot->retained);
    std::optional<std::int64_t> size = registry_.linkedAllocatedSize(identity);
    if (!size && ownerPath) {
      size = tree.fileSize(*ownerPath, identity);
    }
    if (size) {
      sizes.emplace(identity, *size);
    }
  }
  return sizes;
}

void VolumeIdentityLedger::settleSharedFiles(Tree& tree, const std::vector<ScanRecord>& records,
                                             const std::unordered_set<HardlinkID>& shared,
                                             const std::unordered_map<HardlinkID, std::int64_t>& liveSizes) {
  if (shared.empty()) {
    return;
  }
  // The subtree's tree charged nothing for these files: their size goes to whichever name owns it
  // now, inside the subtree or out. The live size wins over the scanned one: a change made through
  // a name outside the subtree since the scan read the file is not replayed.
  for (const ScanRecord& record : records) {
    const std::optional<std::int64_t> carried = ledgerCarriedFileSize(record);
    if (record.kind != NodeKind::file || !carried || !record.hardlink || !shared.contains(*record.hardlink)) {
      continue;
    }
    const std::optional<FileIdentityRegistry::OwnerSlot> slot = registry_.ownerSlot(*record.hardlink);
    if (!slot || slot->isCompacted()) {
      continue;
    }
    const auto live = liveSizes.find(*record.hardlink);
    const std::int64_t size = live != liveSizes.end() ? live->second : *carried;
    registry_.setLinkedAllocatedSize(*record.hardlink, size);
    if (const std::optional<std::string> ownerPath = resolve(*slot->retained)) {
      tree.chargeFile(*ownerPath, size);
    }
  }
}

std::vector<HardlinkID> VolumeIdentityLedger::compactionCandidates() const {
  // Only an owner that keeps a path can be compacted.
  std::vector<HardlinkID> candidates;
  candidates.reserve(registry_.retainedOwnerCount());
  registry_.forEachRetainedOwner([&](const HardlinkID& identity) { candidates.push_back(identity); });
  // Not in the owners' table's own order: taken out front to back, the owners left would crowd
  // into one end of each smaller table the owners' table shrinks to, and every removal there would
  // shift the rest of one long probe run (a million owners took half a minute, not a fifth of a
  // second). Identity order scatters them over the table.
  std::ranges::sort(candidates);
  return candidates;
}

void VolumeIdentityLedger::beginNamingOwners(IndexNode tree) {
  const IndexNodeView root = tree;
  ownerNaming_ = OwnerNaming{std::move(tree), {{root, 0}}};
}

bool VolumeIdentityLedger::nameOwners(std::size_t files) {
  if (!ownerNaming_) {
    return false;
  }
  // The owners' table grows ahead of the names, on a worker, as it does ahead of a scan's records.
  ownersGrowth_.expect(registry_, registry_.retainedOwnerCount() + files);
  std::vector<OwnerNaming::Folder>& folders = ownerNaming_->folders;
  std::size_t visited = 0;
  while (visited < files && !folders.empty()) {
    // A large folder is taken over several batches.
    const IndexNodeView folder = folders.back().folder;
    const IndexNodeChildren& children = folder.children();
    const std::size_t first = folders.back().nextChild;
    const std::size_t last = std::min(children.size(), first + (files - visited));
    if (last == children.size()) {
      folders.pop_back();
    } else {
      folders.back().nextChild = last;
    }
    visited += last - first;
    // A name is kept by its folder's inode: files in a folder elsewhere keep their nameless owners.
    const std::optional<HardlinkID> folderIdentity = folder.filesystemIdentity();
    const bool named = folderIdentity && domain_.primaryDevice == folderIdentity->dev;
    for (std::size_t position = first; position < last; ++position) {
      const IndexNodeView child = children[position];
      if (child.kind() == NodeKind::directory) {
        folders.push_back({child, 0});
      } else if (const std::optional<HardlinkID> identity = child.filesystemIdentity();
                 named && identity && child.kind() == NodeKind::file) {
        (void)registry_.restoreOwnerPath(*identity, folderIdentity->ino, child.name());
      }
    }
  }
  if (!folders.empty()) {
    return true;
  }
  stopNamingOwners();
  return false;
}

void VolumeIdentityLedger::stopNamingOwners() {
  ownerNaming_.reset();
  ownersGrowth_.end();
}

}  // namespace quorrel
