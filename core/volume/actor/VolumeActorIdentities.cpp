#include "core/index/metadata/HeapStringBytes.h"
#include "core/index/tree/PathContainment.h"
#include "core/index/tree/ScanComponentNamePool.h"
#include "core/volume/actor/VolumeActor.h"

namespace quorrel {
namespace {

constexpr std::size_t kInlinePathBytes = 15;

// Parent and leaf of an absolute path; nothing when the path has no parent to refer to.
std::optional<std::pair<std::string, std::string>> parentAndLeaf(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos || slash + 1 == path.size()) {
    return std::nullopt;
  }
  return std::pair{std::string(slash == 0 ? std::string_view("/") : path.substr(0, slash)),
                   std::string(path.substr(slash + 1))};
}

void accountDirectoryPath(DeviceScopedIdentityTable<std::string>& table, const std::string& path, int sign) {
  if (path.size() <= kInlinePathBytes) {
    return;
  }
  table.heapBackedStringValueCount += sign;
  table.heapBackedStringValueUTF8ByteCount += static_cast<std::uint64_t>(sign) * path.size();
  table.heapBackedStringValueEstimatedBytes += static_cast<std::uint64_t>(sign) * estimatedHeapStringBytes(path.size());
}

// The allocated size a scanned name of a file carries, whether or not it is charged to it; nothing
// when the scan could not tell.
std::optional<std::int64_t> carriedFileSize(const ScanRecord& record) {
  const bool sizeUnknown = (record.packedFlags & 0b11) == 0b01;
  return sizeUnknown || record.storedSize <= 0 ? std::nullopt : std::optional(record.storedSize);
}

}  // namespace

void VolumeActor::resetFileIdentities(std::optional<std::uint64_t> primaryDevice,
                                      std::weak_ptr<ScanComponentNamePool> namePool,
                                      const std::optional<HardlinkID>& rootIdentity) {
  filesystemIdentityDomain_ = FilesystemIdentityDomain{primaryDevice};
  fileIdentities_ = FileIdentityRegistry(filesystemIdentityDomain_, std::move(namePool));
  directoryInodeToPath_ = DeviceScopedIdentityTable<std::string>(filesystemIdentityDomain_);
  if (rootIdentity) {
    storeDirectoryPath(directoryInodeToPath_, *rootIdentity, configuration_.rootPath);
  }
}

void VolumeActor::storeDirectoryPath(DeviceScopedIdentityTable<std::string>& table, const HardlinkID& identity,
                                     std::string path) {
  if (const std::string* previous = table.value(identity)) {
    if (*previous == path) {
      return;
    }
    accountDirectoryPath(table, *previous, -1);
  }
  accountDirectoryPath(table, path, 1);
  table.set(identity, std::move(path));
}

void VolumeActor::removeDirectoryPath(DeviceScopedIdentityTable<std::string>& table, const HardlinkID& identity) {
  if (std::optional<std::string> removed = table.remove(identity)) {
    accountDirectoryPath(table, *removed, -1);
  }
}

FileIdentityRegistry::PathReference VolumeActor::pathReference(std::string_view path) {
  const auto split = parentAndLeaf(path);
  if (!split) {
    return FileIdentityRegistry::PathReference::fullPath(std::string(path));
  }
  const auto& [parent, leaf] = *split;
  std::optional<HardlinkID> parentIdentity = indexedIdentity(parent).identity;
  const auto& primary = filesystemIdentityDomain_.primaryDevice;
  if (parentIdentity && primary && *primary == parentIdentity->dev) {
    const std::string* stored = directoryInodeToPath_.value(*parentIdentity);
    if (stored != nullptr && *stored == parent) {
      return FileIdentityRegistry::PathReference::localDirectory(parentIdentity->ino, NodeName(leaf));
    }
  }
  return FileIdentityRegistry::PathReference::fullPath(std::string(path));
}

std::optional<std::string> VolumeActor::directoryPath(const FileIdentityRegistry::PathReference& reference) const {
  return directoryPathIn(directoryInodeToPath_, reference);
}

std::optional<std::string> VolumeActor::directoryPathIn(const DeviceScopedIdentityTable<std::string>& table,
                                                        const FileIdentityRegistry::PathReference& reference) {
  if (const auto* full = std::get_if<FileIdentityRegistry::PathReference::FullPath>(&reference.value)) {
    return full->path;
  }
  const auto& local = std::get<FileIdentityRegistry::PathReference::LocalDirectory>(reference.value);
  const auto& localPaths = table.localByInode();
  const auto found = localPaths.find(local.parentInode);
  if (found == localPaths.end()) {
    return std::nullopt;
  }
  std::string path = found->second == "/" ? std::string() : found->second;
  path += '/';
  path += local.leafName.view();
  return path;
}

FileIdentityRegistry::PathReference VolumeActor::scanPathReference(std::string_view path, ScanBuilder& builder,
                                                                  const DeviceScopedIdentityTable<std::string>& table) {
  const auto split = parentAndLeaf(path);
  if (!split) {
    return FileIdentityRegistry::PathReference::fullPath(std::string(path));
  }
  const auto& [parent, leaf] = *split;
  const std::optional<HardlinkID> parentIdentity = builderIdentity(builder, parent);
  const auto& primary = table.domain().primaryDevice;
  if (parentIdentity && primary && *primary == parentIdentity->dev) {
    const std::string* stored = table.value(*parentIdentity);
    if (stored != nullptr && *stored == parent) {
      return FileIdentityRegistry::PathReference::localDirectory(parentIdentity->ino, NodeName(leaf));
    }
  }
  return FileIdentityRegistry::PathReference::fullPath(std::string(path));
}

std::optional<HardlinkID> VolumeActor::builderIdentity(ScanBuilder& builder, std::string_view path) {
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

FileIdentityRegistry::RemovalOutcome VolumeActor::removeIdentityReference(const HardlinkID& identity,
                                                                       const std::string& path) {
  // A reference was stored in the form that held when it was made: as a full path while its
  // folder was not yet known, compactly once it was. Try the form of now first, then the others.
  const FileIdentityRegistry::PathReference current = pathReference(path);
  FileIdentityRegistry::RemovalOutcome outcome = fileIdentities_.removeReference(identity, current, pathResolver());
  if (outcome.kind != FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
    return outcome;
  }
  std::vector<FileIdentityRegistry::PathReference> others{FileIdentityRegistry::PathReference::fullPath(path)};
  if (const auto split = parentAndLeaf(path)) {
    const std::optional<HardlinkID> parent = indexedIdentity(split->first).identity;
    if (parent && filesystemIdentityDomain_.primaryDevice == parent->dev) {
      others.push_back(FileIdentityRegistry::PathReference::localDirectory(parent->ino, NodeName(split->second)));
    }
  }
  for (const FileIdentityRegistry::PathReference& other : others) {
    if (other == current) {
      continue;
    }
    outcome = fileIdentities_.removeReference(identity, other, pathResolver());
    if (outcome.kind != FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
      return outcome;
    }
  }
  return outcome;
}

FileIdentityRegistry::Resolver VolumeActor::pathResolver() const {
  return [this](const FileIdentityRegistry::PathReference& reference) { return directoryPath(reference); };
}

bool VolumeActor::recordInitialScanIdentities(ScanRecord& record) {
  if (initialScanMutationOverlay_.isFenced(record.path)) {
    return false;  // the watch already wrote a newer state there
  }
  if (record.kind == NodeKind::directory && record.hardlink) {
    storeDirectoryPath(directoryInodeToPath_, *record.hardlink, record.path);
  }
  const std::optional<std::int64_t> charge = registerBuilderRecordIdentity(
      record, *scanBuilder_, fileIdentities_, directoryInodeToPath_, tier_ == VolumeTier::snapshot, {});
  if (!charge) {
    return true;
  }
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  scanBuilder_->insert(record.path, *charge, record.mtime, record.kind, std::move(record.metadata), record.hardlink,
                       record.metadataCaptureDisposition, multiplicity);
  return false;
}

std::optional<std::int64_t> VolumeActor::registerBuilderRecordIdentity(const ScanRecord& record, ScanBuilder& builder,
                                                                       FileIdentityRegistry& registry,
                                                                       const DeviceScopedIdentityTable<std::string>& table,
                                                                       bool snapshotTier,
                                                                       const std::unordered_set<HardlinkID>& excluded) {
  const int sizeMode = record.packedFlags & 0b11;
  const std::int64_t storedCharge = (sizeMode & 0b01) == 0 ? record.storedSize : 0;
  const std::int64_t plainCharge = sizeMode == 1 ? 0 : record.storedSize;
  if (record.kind != NodeKind::file || !record.hardlink) {
    return storedCharge;
  }
  const HardlinkID& identity = *record.hardlink;
  if (excluded.contains(identity)) {
    return 0;
  }
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  const FileIdentityRegistry::OwnerSlot* slot = registry.ownerSlot(identity);
  if (slot == nullptr) {
    if (snapshotTier && multiplicity == ScanFileLinkMultiplicity::single) {
      registry.registerCompactedOwner(identity);
      return plainCharge;
    }
    registry.registerFirstOwner(identity, scanPathReference(record.path, builder, table), true);
    if (multiplicity != ScanFileLinkMultiplicity::single) {
      registry.multiplicityUncertainOwners().insert(identity);
    }
    return plainCharge;
  }
  if (slot->isCompacted()) {
    if (builder.fileSize(record.path, identity) == std::nullopt) {
      return std::nullopt;
    }
    if (!(snapshotTier && multiplicity == ScanFileLinkMultiplicity::single)) {
      registry.restoreOwnerPath(identity, scanPathReference(record.path, builder, table));
      if (multiplicity != ScanFileLinkMultiplicity::single) {
        registry.multiplicityUncertainOwners().insert(identity);
      }
    }
    return storedCharge;
  }
  const std::optional<std::string> ownerPath = directoryPathIn(table, *slot->retained);
  if (!ownerPath) {
    return std::nullopt;
  }
  if (*ownerPath != record.path) {
    const std::int64_t size = registry.linkedAllocatedSize(identity)
                                  .or_else([&] { return builder.fileSize(*ownerPath, identity); })
                                  .value_or(plainCharge);
    registry.recordLink(identity, scanPathReference(record.path, builder, table), size, false);
    registry.raiseLinkedAllocatedSize(identity, storedCharge);
    return 0;
  }
  registry.raiseLinkedAllocatedSize(identity, storedCharge);
  return storedCharge;
}

void VolumeActor::registerScanRecordIdentity(const ScanRecord& record, bool shared) {
  if (!record.hardlink) {
    return;
  }
  const HardlinkID& identity = *record.hardlink;
  if (record.kind == NodeKind::directory) {
    storeDirectoryPath(directoryInodeToPath_, identity, record.path);
    return;
  }
  if (record.kind != NodeKind::file) {
    return;
  }
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  const FileIdentityRegistry::OwnerSlot* slot = fileIdentities_.ownerSlot(identity);
  if (slot == nullptr) {
    const bool retains = !(tier_ == VolumeTier::snapshot && multiplicity == ScanFileLinkMultiplicity::single && !shared);
    fileIdentities_.registerFirstOwner(identity, pathReference(record.path), retains);
    if (retains && multiplicity != ScanFileLinkMultiplicity::single) {
      fileIdentities_.multiplicityUncertainOwners().insert(identity);
    }
    return;
  }
  if (slot->isCompacted()) {
    return;
  }
  const std::optional<std::string> ownerPath = directoryPath(*slot->retained);
  if (!ownerPath) {
    return;
  }
  // A further name carries the file's size too, though it is not charged to it: the installed tree
  // holds no size for a file shared with the rest of the tree.
  const std::optional<std::int64_t> carried = carriedFileSize(record);
  if (*ownerPath != record.path) {
    if (carried) {
      fileIdentities_.recordLink(identity, pathReference(record.path), *carried, true);
      return;
    }
    const std::int64_t plainCharge = (record.packedFlags & 0b11) == 1 ? 0 : record.storedSize;
    const std::int64_t size = fileIdentities_.linkedAllocatedSize(identity)
                                  .or_else([&] { return indexedFileSize(*ownerPath, identity); })
                                  .value_or(plainCharge);
    fileIdentities_.recordLink(identity, pathReference(record.path), size, false);
    return;
  }
  if (carried) {
    fileIdentities_.setLinkedAllocatedSize(identity, *carried);
  }
}

std::optional<std::int64_t> VolumeActor::indexedFileSize(const std::string& path, const HardlinkID& identity) {
  if (scanBuilder_) {
    return scanBuilder_->fileSize(path, identity);
  }
  const IndexNode* node = indexNodeAt(path);
  if (node == nullptr || node->kind() != NodeKind::file || node->filesystemIdentity() != identity) {
    return std::nullopt;
  }
  return node->size();
}

std::unordered_map<HardlinkID, std::int64_t> VolumeActor::liveSharedFileSizes(
    const std::unordered_set<HardlinkID>& shared) {
  std::unordered_map<HardlinkID, std::int64_t> sizes;
  for (const HardlinkID& identity : shared) {
    const FileIdentityRegistry::OwnerSlot* slot = fileIdentities_.ownerSlot(identity);
    if (slot == nullptr || slot->isCompacted()) {
      continue;
    }
    const std::optional<std::string> ownerPath = directoryPath(*slot->retained);
    std::optional<std::int64_t> size = fileIdentities_.linkedAllocatedSize(identity);
    if (!size && ownerPath) {
      size = indexedFileSize(*ownerPath, identity);
    }
    if (size) {
      sizes.emplace(identity, *size);
    }
  }
  return sizes;
}

void VolumeActor::recordTargetedScanIdentities(const std::vector<ScanRecord>& records,
                                               const std::unordered_set<HardlinkID>& shared,
                                               const std::unordered_map<HardlinkID, std::int64_t>& liveSizes) {
  if (shared.empty()) {
    return;
  }
  // The subtree's tree charged nothing for these files: their size goes to whichever name owns it
  // now, inside the subtree or out. The live size wins over the scanned one: a change made through
  // a name outside the subtree since the scan read the file is not replayed.
  for (const ScanRecord& record : records) {
    const std::optional<std::int64_t> carried = carriedFileSize(record);
    if (record.kind != NodeKind::file || !carried || !record.hardlink || !shared.contains(*record.hardlink)) {
      continue;
    }
    const FileIdentityRegistry::OwnerSlot* slot = fileIdentities_.ownerSlot(*record.hardlink);
    if (slot == nullptr || slot->isCompacted()) {
      continue;
    }
    const auto live = liveSizes.find(*record.hardlink);
    const std::int64_t size = live != liveSizes.end() ? live->second : *carried;
    fileIdentities_.setLinkedAllocatedSize(*record.hardlink, size);
    if (const std::optional<std::string> ownerPath = directoryPath(*slot->retained)) {
      upsertIndexedItem(*ownerPath, size);
    }
  }
}

std::optional<std::int64_t> VolumeActor::reconcileLinkedIdentity(const std::string& path, std::int64_t allocatedSize,
                                                                 const HardlinkID& identity,
                                                                 ScanFileLinkMultiplicity multiplicity) {
  liveIdentityLookupCount_ += 1;
  const std::optional<HardlinkID> old = indexedIdentity(path).identity;
  const FileIdentityRegistry::OwnerSlot* slot = fileIdentities_.ownerSlot(identity);
  if (old && *old != identity && (slot == nullptr || !slot->isCompacted())) {
    // The path now names another file: retire the one it named.
    const FileIdentityRegistry::RemovalOutcome outcome = removeIdentityReference(*old, path);
    if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
      requestFullRecovery(std::nullopt);
      return std::nullopt;
    }
    if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::promoted) {
      upsertIndexedItem(outcome.promotedPath, outcome.allocatedSize);
    }
    slot = fileIdentities_.ownerSlot(identity);
  }
  if (slot == nullptr) {
    const bool retains = !(multiplicity == ScanFileLinkMultiplicity::single && tier_ == VolumeTier::snapshot);
    fileIdentities_.registerFirstOwner(identity, pathReference(path), retains);
    if (multiplicity != ScanFileLinkMultiplicity::single) {
      fileIdentities_.multiplicityUncertainOwners().insert(identity);
    }
    return allocatedSize;
  }
  if (slot->isCompacted()) {
    const IndexedIdentity indexed = indexedIdentity(path);
    if (indexed.kind == NodeKind::file && indexed.identity == identity) {
      restoreOwnerPath(path, identity, multiplicity);
      return allocatedSize;
    }
    return std::nullopt;
  }
  const std::optional<std::string> ownerPath = directoryPath(*slot->retained);
  if (!ownerPath) {
    return std::nullopt;
  }
  if (*ownerPath == path) {
    fileIdentities_.setLinkedAllocatedSize(identity, allocatedSize);
    return allocatedSize;
  }
  fileIdentities_.recordLink(identity, pathReference(path), allocatedSize, true);
  upsertIndexedItem(*ownerPath, allocatedSize);
  return 0;
}

void VolumeActor::restoreOwnerPath(const std::string& path, const HardlinkID& identity,
                                   ScanFileLinkMultiplicity multiplicity) {
  if (tier_ == VolumeTier::snapshot && multiplicity == ScanFileLinkMultiplicity::single) {
    return;
  }
  fileIdentities_.restoreOwnerPath(identity, pathReference(path));
  if (multiplicity != ScanFileLinkMultiplicity::single) {
    fileIdentities_.multiplicityUncertainOwners().insert(identity);
  }
}

void VolumeActor::moveIdentityReferences(const std::string& oldPath, const std::string& newPath) {
  if (fileIdentities_.fullPathReferenceCount() < 1 || indexNodeAt(newPath) == nullptr) {
    return;
  }
  for (const IndexedFilesystemPath& file : indexedPathsInIndex(newPath).files) {
    if (!file.identity) {
      continue;
    }
    const std::string former = file.path == newPath ? oldPath : oldPath + file.path.substr(newPath.size());
    fileIdentities_.moveReference(*file.identity, former, pathReference(file.path));
  }
}

void VolumeActor::reindexDirectoryPaths(const HardlinkID& movedIdentity, const std::string& path) {
  for (const IndexedFilesystemPath& directory : indexedPathsInIndex(path).directories) {
    if (directory.identity) {
      storeDirectoryPath(directoryInodeToPath_, *directory.identity, directory.path);
    } else if (directory.path == path) {
      storeDirectoryPath(directoryInodeToPath_, movedIdentity, directory.path);
    }
  }
}

}  // namespace quorrel
