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
  if (const auto* full = std::get_if<FileIdentityRegistry::PathReference::FullPath>(&reference.value)) {
    return full->path;
  }
  const auto& local = std::get<FileIdentityRegistry::PathReference::LocalDirectory>(reference.value);
  const auto& localPaths = directoryInodeToPath_.localByInode();
  const auto found = localPaths.find(local.parentInode);
  if (found == localPaths.end()) {
    return std::nullopt;
  }
  std::string path = found->second == "/" ? std::string() : found->second;
  path += '/';
  path += local.leafName.view();
  return path;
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
  const std::optional<std::int64_t> charge = registerBuilderRecordIdentity(record);
  if (!charge) {
    return true;
  }
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  scanBuilder_->insert(record.path, *charge, record.mtime, record.kind, std::move(record.metadata), record.hardlink,
                       record.metadataCaptureDisposition, multiplicity);
  return false;
}

std::optional<std::int64_t> VolumeActor::registerBuilderRecordIdentity(const ScanRecord& record) {
  const int sizeMode = record.packedFlags & 0b11;
  const std::int64_t storedCharge = (sizeMode & 0b01) == 0 ? record.storedSize : 0;
  const std::int64_t plainCharge = sizeMode == 1 ? 0 : record.storedSize;
  if (record.kind != NodeKind::file || !record.hardlink) {
    return storedCharge;
  }
  const HardlinkID& identity = *record.hardlink;
  const ScanFileLinkMultiplicity multiplicity = record.fileLinkMultiplicity();
  const bool snapshotTier = tier_ == VolumeTier::snapshot;
  const FileIdentityRegistry::OwnerSlot* slot = fileIdentities_.ownerSlot(identity);
  if (slot == nullptr) {
    if (snapshotTier && multiplicity == ScanFileLinkMultiplicity::single) {
      fileIdentities_.registerCompactedOwner(identity);
      return plainCharge;
    }
    fileIdentities_.registerFirstOwner(identity, pathReference(record.path), true);
    if (multiplicity != ScanFileLinkMultiplicity::single) {
      fileIdentities_.multiplicityUncertainOwners().insert(identity);
    }
    return plainCharge;
  }
  if (slot->isCompacted()) {
    if (scanBuilder_->fileSize(record.path, identity) == std::nullopt) {
      return std::nullopt;
    }
    if (!(snapshotTier && multiplicity == ScanFileLinkMultiplicity::single)) {
      fileIdentities_.restoreOwnerPath(identity, pathReference(record.path));
      if (multiplicity != ScanFileLinkMultiplicity::single) {
        fileIdentities_.multiplicityUncertainOwners().insert(identity);
      }
    }
    return storedCharge;
  }
  const std::optional<std::string> ownerPath = directoryPath(*slot->retained);
  if (!ownerPath) {
    return std::nullopt;
  }
  if (*ownerPath != record.path) {
    const std::int64_t size = fileIdentities_.linkedAllocatedSize(identity)
                                  .or_else([&] { return scanBuilder_->fileSize(*ownerPath, identity); })
                                  .value_or(plainCharge);
    fileIdentities_.recordLink(identity, pathReference(record.path), size, false);
    fileIdentities_.raiseLinkedAllocatedSize(identity, storedCharge);
    return 0;
  }
  fileIdentities_.raiseLinkedAllocatedSize(identity, storedCharge);
  return storedCharge;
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
