/*
 * Brings the indexed tree in line with one changed path at a time. A watch delta is either applied
 * as a removal, recognised as a folder move, or settled by reading the path's status and upserting
 * or removing what is indexed there. While the initial scan has a builder the changes go into it
 * and are fenced against older scan records; otherwise they go into the index. File and directory
 * identities are released before the nodes that carry them leave the tree, and when that
 * bookkeeping fails a full recovery is requested instead of continuing.
 */
#include <sys/stat.h>

#include <cerrno>

#include "core/index/builder/ScanBuilderNode.h"
#include "core/index/tree/PathContainment.h"
#include "core/scanner/FileSizePolicy.h"
#include "core/volume/actor/VolumeActor.h"
#include "platform/fs/FileStat.h"

namespace quorrel {
namespace {

// A reconcile outcome packs its class into the top two bits. Class 0 is an upsert whose value is
// the NodeKind itself, so NodeKind values must stay below 64; class 2 is ignored, for example 130
// >> 6 == 2. What is neither is treated as a removal outcome.
bool isIgnored(std::uint8_t outcome) { return (outcome >> 6) == 2; }
bool isUpsert(std::uint8_t outcome) { return (outcome >> 6) == 0; }

// A link count of zero belongs to a file that has lost its last name while still open, so nothing
// is concluded about its links.
ScanFileLinkMultiplicity linkMultiplicity(const struct stat& status) {
  if (status.st_nlink == 0) {
    return ScanFileLinkMultiplicity::unknown;
  }
  return status.st_nlink == 1 ? ScanFileLinkMultiplicity::single : ScanFileLinkMultiplicity::multiple;
}

// "/v/docs" gives "docs", and a path without a slash comes back whole.
std::string lastComponent(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

// Returns true when the delta counts as a change to the tree. False covers ignored or excluded
// paths, removals that found nothing, and failures that were handed to full recovery.
bool VolumeActor::applyWatchDelta(const FSDelta& delta) {
  if (delta.kind == FSDelta::Kind::removed) {
    // A removal is taken from the event alone, without looking at the file system.
    if (initialScan_.builder()) {
      // The fence makes recordInitialScanIdentities leave out a scan record for this path that was
      // read before the removal. It is set even when the builder does not hold the path yet,
      // because such a record may still arrive.
      initialScan_.overlay().recordFence(delta.path, true, true);
      // The paths have to be collected while the subtree is still in the builder; after remove
      // there would be nothing left to name the identities to release.
      const ScanBuilder::IndexedPaths paths = initialScan_.builder()->indexedPaths(delta.path);
      if (!applyRemovedPath(paths.files, paths.directories)) {
        fullRecovery_.requestFullRecovery(std::nullopt);
        return false;
      }
      return initialScan_.builder()->remove(delta.path);
    }
    if (!indexNodeAt(delta.path)) {
      return false;
    }
    const ScanBuilder::IndexedPaths paths = indexedPathsInIndex(delta.path);
    if (!applyRemovedPath(paths.files, paths.directories)) {
      fullRecovery_.requestFullRecovery(std::nullopt);
      return false;
    }
    return index_.removeSubtree(delta.path, false).has_value();
  }
  if (configuration_.exclusions.isExcluded(delta.path)) {
    return false;
  }
  // A folder move is tried first because it carries the indexed contents along. If it does not
  // apply, the path is reconciled like any other.
  if (delta.kind == FSDelta::Kind::renamed && !initialScan_.builder() && applyExistingPathChange(delta.path)) {
    return true;
  }
  const std::uint8_t outcome = reconcilePathWithFilesystem(delta.path);
  if (isIgnored(outcome)) {
    return false;
  }
  const bool arrived = delta.kind == FSDelta::Kind::added || delta.kind == FSDelta::Kind::renamed;
  if (initialScan_.builder()) {
    if (isUpsert(outcome)) {
      initialScan_.overlay().recordFence(delta.path, true, false);
      // Reconciling touches the directory's own entry and not its contents, so one that was added
      // or renamed into place needs a rescan to find what it already holds. A modified directory
      // gets none.
      if (static_cast<NodeKind>(outcome) == NodeKind::directory && arrived) {
        queueTargetedRescan(delta.path);
      }
      return true;
    }
    // The path is gone from disk, so it is fenced as removed whether or not the builder held it;
    // only a real removal is reported as a change.
    initialScan_.overlay().recordFence(delta.path, true, true);
    return outcome == reconciledRemovalRemoved;
  }
  if (outcome == reconciledRemovalNothing) {
    return false;
  }
  // For the root or a plain modification the upsert or removal is the whole change, and no rescan
  // of the contents is queued.
  if (delta.path == configuration_.rootPath || delta.kind == FSDelta::Kind::modified) {
    return true;
  }
  const WatchPathStatus examined = watchBatch_.watchPathStatus(delta.path);
  if (examined.status && S_ISDIR(examined.status->st_mode)) {
    queueTargetedRescan(delta.path);
  }
  return true;
}

std::uint8_t VolumeActor::reconcilePathWithFilesystem(const std::string& path) {
  const WatchPathStatus examined = watchBatch_.watchPathStatus(path);
  if (!examined.status) {
    return applyReconciledPath(path, nullptr, examined.error);
  }
  return applyReconciledPath(path, &*examined.status, std::nullopt);
}

// Applies one status reading to the tree. A null status means the reading failed, with error
// saying why. Returns the upserted kind, a removal outcome, or reconciledIgnored.
std::uint8_t VolumeActor::applyReconciledPath(const std::string& path, const struct stat* status,
                                              std::optional<int> error) {
  if (configuration_.exclusions.isExcluded(path)) {
    return reconciledIgnored;
  }
  if (status == nullptr) {
    // Only ENOENT proves the item is gone. Another error, such as EACCES, says nothing about
    // whether it exists, so the indexed subtree is kept.
    return error == ENOENT ? removeIndexedSubtree(path) : reconciledIgnored;
  }
  const std::int64_t allocatedSize = FileSizePolicy::allocatedSize(*status);
  NodeKind kind = NodeKind::file;
  // Directories keep a size of 0, symlinks take their allocated size, and regular files take the
  // charge the identity ledger decides.
  std::int64_t size = 0;
  std::optional<HardlinkID> identity;
  if (S_ISLNK(status->st_mode)) {
    kind = NodeKind::symlink;
    size = allocatedSize;
  } else if (S_ISDIR(status->st_mode)) {
    kind = NodeKind::directory;
    identity = HardlinkID::fromStat(*status);
  } else if (S_ISREG(status->st_mode)) {
    identity = HardlinkID::fromStat(*status);
    const std::optional<VolumeIdentityLedger::ReconciledFile> reconciled =
        identities_.reconcileFile(liveTree_, path, allocatedSize, *identity, linkMultiplicity(*status), isSnapshotTier());
    if (!reconciled) {
      fullRecovery_.requestFullRecovery(std::nullopt);
      return reconciledIgnored;
    }
    if (reconciled->displacedFileName) {
      watchBatch_.rereadSurvivingName(*reconciled->displacedFileName);
    }
    // The charge can differ from the allocated size, because a file with several hard links is
    // carried by one of its names and not counted again for the others.
    size = reconciled->charge;
  } else {
    return reconciledIgnored;  // FIFOs, sockets and devices are not indexed
  }
  // The old item must be retired before the insert below, while the tree still shows what stood
  // here. Storing the directory path comes later still, so that forgetting the old folder cannot
  // undo it.
  if (!retireReplacedItem(path, kind, identity)) {
    fullRecovery_.requestFullRecovery(std::nullopt);
    return reconciledIgnored;
  }
  if (kind == NodeKind::directory) {
    identities_.storeDirectoryPath(liveTree_, *identity, path);
  }
  const FileStat fileStat = FileStat::fromStat(*status);
  std::optional<FilesystemMetadataCaptureDisposition> disposition;
  // Asked before the upsert, since an item that already has a metadata record is captured again
  // regardless of the capture policy.
  const bool holdsMetadata =
      initialScan_.builder() ? initialScan_.builderHoldsMetadata(path) : index_.metadata(path) != nullptr;
  SharedItemMetadata metadata = observeLiveMetadata(*status, path, kind, holdsMetadata, disposition);
  if (initialScan_.builder()) {
    initialScan_.builder()->insert(path, size, fileStat.modificationTime, kind, std::move(metadata),
                                   kind == NodeKind::symlink ? std::nullopt : identity, disposition,
                                   ScanFileLinkMultiplicity::unknown);
  } else if (index_.upsertItem(path, size, fileStat.modificationTime, kind, identity, std::move(metadata)) &&
             disposition) {
    index_.metadataStore().recordObservation(*disposition);
  }
  // The bare kind is an upsert outcome in class 0, which applyWatchDelta casts back to NodeKind.
  return static_cast<std::uint8_t>(kind);
}

// Releases the identities of an indexed item that a different item has replaced at the same path.
// Returns false only when applyRemovedPath fails; an unindexed path and the root need no retiring.
bool VolumeActor::retireReplacedItem(const std::string& path, NodeKind newKind,
                                     const std::optional<HardlinkID>& newIdentity) {
  std::optional<NodeKind> oldKind;
  std::optional<HardlinkID> oldIdentity;
  if (initialScan_.builder()) {
    const IndexedIdentity indexed = indexedIdentity(path);
    oldKind = indexed.kind;
    oldIdentity = indexed.identity;
  } else if (const std::optional<IndexNodeView> node = indexNodeAt(path)) {
    oldKind = node->kind();
    oldIdentity = node->filesystemIdentity();
  }
  if (!oldKind || path == configuration_.rootPath) {
    return true;
  }
  // A folder without identity was made as the parent of something moved in ahead of it: it is
  // this folder, and what it holds is real, so it only learns its identity.
  const bool directoryReplaced = newKind == NodeKind::directory && oldIdentity && oldIdentity != newIdentity;
  const bool kindChanged = *oldKind != newKind;
  if (!kindChanged && !directoryReplaced) {
    return true;  // a file replaced by a file: its identity change was handled by the bookkeeping
  }
  const ScanBuilder::IndexedPaths paths =
      initialScan_.builder() ? initialScan_.builder()->indexedPaths(path) : indexedPathsInIndex(path);
  if (!applyRemovedPath(paths.files, paths.directories)) {
    return false;
  }
  // The old folder's children do not belong to the new directory, so the node goes with them. When
  // a directory gives way to a file or symlink, the node stays for the caller's insert or
  // upsertItem.
  if (directoryReplaced) {
    if (initialScan_.builder()) {
      initialScan_.builder()->remove(path);
    } else {
      index_.removeSubtree(path, false);
    }
  }
  return true;
}

// Returns the captured metadata, or null when the policy forbids it. The disposition is set on
// either outcome, so the caller can record why metadata is absent.
SharedItemMetadata VolumeActor::observeLiveMetadata(const struct stat& status, const std::string& path, NodeKind kind,
                                                    bool alreadyHoldsMetadata,
                                                    std::optional<FilesystemMetadataCaptureDisposition>& disposition) {
  const FilesystemMetadataCapturePolicy& policy = configuration_.filesystemMetadataCapturePolicy;
  bool captures = alreadyHoldsMetadata;
  if (!captures) {
    switch (policy.type) {
      case FilesystemMetadataCapturePolicy::Type::unbounded: captures = true; break;
      case FilesystemMetadataCapturePolicy::Type::disabled:
        disposition = FilesystemMetadataCaptureDisposition::policyDisabled;
        return nullptr;
      case FilesystemMetadataCapturePolicy::Type::bounded: {
        const ScanBuilder* builder = initialScan_.builder();
        const std::size_t held =
            builder ? builder->metadataStore().recordCount() : index_.metadataStore().recordCount();
        // With maximumItems at 100, an item is captured while 99 records are held and refused once
        // 100 are. The count comes from the builder while there is one, otherwise from the index.
        captures = static_cast<std::int64_t>(held) < policy.maximumItems;
        if (!captures) {
          disposition = FilesystemMetadataCaptureDisposition::budgetExceeded;
          return nullptr;
        }
        break;
      }
    }
  }
  disposition = FilesystemMetadataCaptureDisposition::captured;
  const FileStat fileStat = FileStat::fromStat(status);
  return FilesystemItemMetadata::capture(&fileStat, path, kind, filesystemMetadataContext_.rootIdentity,
                                         observationGeneration(scanGeneration_));
}

// Identities are released first and the nodes removed second. A failed release leaves the nodes in
// place and reports the path as ignored, so the caller claims no change.
std::uint8_t VolumeActor::removeIndexedSubtree(const std::string& path) {
  if (initialScan_.builder()) {
    const ScanBuilder::IndexedPaths paths = initialScan_.builder()->indexedPaths(path);
    if (!applyRemovedPath(paths.files, paths.directories)) {
      fullRecovery_.requestFullRecovery(std::nullopt);
      return reconciledIgnored;
    }
    return initialScan_.builder()->remove(path) ? reconciledRemovalRemoved : reconciledRemovalNothing;
  }
  if (!indexNodeAt(path)) {
    return reconciledRemovalNothing;
  }
  const ScanBuilder::IndexedPaths paths = indexedPathsInIndex(path);
  if (!applyRemovedPath(paths.files, paths.directories)) {
    fullRecovery_.requestFullRecovery(std::nullopt);
    return reconciledIgnored;
  }
  return index_.removeSubtree(path, false) ? reconciledRemovalRemoved : reconciledRemovalNothing;
}

// Recognises a moved folder by its identity. If "/v/old" is indexed and "/v/new" now has the same
// identity, the ledger still answers "/v/old", and the subtree is moved instead of being scanned
// anew. Returns false when the path is not a directory, the stored path is unknown, unchanged or
// no longer indexed, or the move fails. It works on the index alone, so it must not run while a
// builder exists.
bool VolumeActor::applyExistingPathChange(const std::string& path) {
  const WatchPathStatus examined = watchBatch_.watchPathStatus(path);
  if (!examined.status || !S_ISDIR(examined.status->st_mode)) {
    return false;
  }
  const HardlinkID identity = HardlinkID::fromStat(*examined.status);
  const std::optional<std::string> stored = identities_.directoryPath(identity);
  if (!stored || *stored == path || !indexNodeAt(*stored)) {
    return false;
  }
  const std::string oldPath = *stored;
  // replaceSubtree will overwrite whatever is indexed at the target, so those identities have to
  // be released while they can still be listed.
  if (indexNodeAt(path)) {
    const ScanBuilder::IndexedPaths replaced = indexedPathsInIndex(path);
    if (!applyRemovedPath(replaced.files, replaced.directories)) {
      fullRecovery_.requestFullRecovery(std::nullopt);
      return false;
    }
  }
  // Looked up by the old path, so it must be read before removeSubtree takes that path away.
  const SharedItemMetadata movedMetadata = index_.metadata(oldPath);
  std::optional<IndexNode> moved = index_.removeSubtree(oldPath, true);
  if (!moved) {
    return false;
  }
  IndexNode renamed = *moved;
  // The root node is named by its full path, other nodes by their last component.
  const std::string name = path == configuration_.rootPath ? configuration_.rootPath : lastComponent(path);
  renamed.setName(name);
  index_.replaceSubtree(path, renamed, std::nullopt);
  index_.metadataStore().transferAssociation(*moved, renamed);
  // Whatever below the moved node kept its storage keeps its metadata binding; the node itself
  // was copied, so its own record is bound again.
  if (movedMetadata && !index_.metadata(path)) {
    if (const std::optional<IndexNodeView> installed = indexNodeAt(path)) {
      index_.metadataStore().associate(movedMetadata, *installed);
    }
  }
  // Runs after the subtree is installed, so lookups through liveTree_ find the folder under its
  // new path.
  identities_.moveFolder(liveTree_, identity, oldPath, path);
  // An item made in the folder just before the move, in the same batch, was looked for under
  // the old path and missed; a rescan of the new path finds it.
  queueTargetedRescan(path);
  return true;
}

// Takes the listed items out of the identity ledger; it does not remove their nodes. On false,
// earlier entries may already have been released, so callers must stop and leave the repair to
// full recovery.
bool VolumeActor::applyRemovedPath(const std::vector<IndexedFilesystemPath>& files,
                                   const std::vector<IndexedFilesystemPath>& directories) {
  for (const IndexedFilesystemPath& file : files) {
    if (!file.identity) {
      continue;
    }
    const FileIdentityRegistry::RemovalOutcome outcome = identities_.removeReference(liveTree_, *file.identity, file.path);
    // If "/v/a" carried 8192 bytes and its removal promotes "/v/b", the entry for "/v/b" is
    // rewritten with 8192 so that the total does not lose the file.
    if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::promoted) {
      // The promoted alias now carries the file's size.
      upsertIndexedItem(outcome.promotedPath, outcome.allocatedSize);
      watchBatch_.rereadSurvivingName(outcome.promotedPath);
    } else if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::aliasRemoved) {
      if (std::optional<std::string> owner = identities_.ownerPath(*file.identity)) {
        watchBatch_.rereadSurvivingName(std::move(*owner));
      }
    } else if (outcome.kind == FileIdentityRegistry::RemovalOutcome::Kind::unchanged) {
      // The ledger did not recognise this name, so it no longer agrees with the tree and cannot be
      // repaired from here.
      fullRecovery_.requestFullRecovery(std::nullopt);
      return false;
    }
  }
  for (const IndexedFilesystemPath& directory : directories) {
    if (!directory.identity) {
      continue;
    }
    identities_.forgetDirectoryPath(*directory.identity, directory.path);
  }
  return true;
}

// Lists the item at path and everything below it, with an explicit stack in place of recursion so
// that deep trees do not use up the call stack. Symlinks are left out, and an unindexed path gives
// empty lists.
ScanBuilder::IndexedPaths VolumeActor::indexedPathsInIndex(std::string_view path) const {
  ScanBuilder::IndexedPaths paths;
  const std::optional<IndexNodeView> start = indexNodeAt(path);
  if (!start) {
    return paths;
  }
  std::vector<std::pair<IndexNodeView, std::string>> pending{{*start, std::string(path)}};
  while (!pending.empty()) {
    auto [node, nodePath] = std::move(pending.back());
    pending.pop_back();
    if (node.kind() == NodeKind::file) {
      paths.files.push_back({nodePath, node.filesystemIdentity()});
      continue;
    }
    if (node.kind() != NodeKind::directory) {
      continue;
    }
    paths.directories.push_back({nodePath, node.filesystemIdentity()});
    for (const IndexNodeView child : node.children()) {
      // Dropping a lone "/" avoids a doubled slash: "/" and "bin" give "/bin", while "/v" and
      // "bin" give "/v/bin".
      std::string childPath = nodePath == "/" ? std::string() : nodePath;
      childPath += '/';
      childPath += child.name();
      pending.emplace_back(child, std::move(childPath));
    }
  }
  return paths;
}

// Changes the size of an item that is already there and keeps its modification time and identity.
// A path that is not in the tree is left alone, so a charge cannot create an entry.
void VolumeActor::upsertIndexedItem(const std::string& path, std::int64_t size) {
  if (ScanBuilder* builder = initialScan_.builder()) {
    const std::optional<Timestamp> mtime = builder->mtime(path);
    if (!mtime) {
      return;
    }
    builder->insert(path, size, *mtime, NodeKind::file, nullptr, indexedIdentity(path).identity, std::nullopt,
                    ScanFileLinkMultiplicity::unknown);
    return;
  }
  const std::optional<IndexNodeView> node = indexNodeAt(path);
  if (!node || node->kind() != NodeKind::file) {
    return;
  }
  index_.upsertItem(path, size, node->mtime(), NodeKind::file, node->filesystemIdentity(), nullptr);
}

}  // namespace quorrel
