// The adoption checks of a rescan: whether a scanned item, or a finished directory, is the
// previous tree's node unchanged, and the move of that node's metadata record into this scan.
#include "core/index/builder/ScanBuilder.h"

namespace quorrel {
namespace {

// Inode generations and creation dates compare equal when both are absent.
bool sameGenerationAndCreation(const FilesystemItemMetadata& previous, const FilesystemItemMetadata& current) {
  return previous.identity.filesystemGeneration == current.identity.filesystemGeneration &&
         previous.creationDate == current.creationDate;
}

}  // namespace

ScanLeafAdoptionOutcome ScanBuilder::leafAdoptionOutcome(const ScanBuilderInsertion& insertion,
                                                         const IndexNode* counterpart,
                                                         const FilesystemMetadataSnapshot* predecessorMetadata) {
  if (counterpart == nullptr) {
    return ScanLeafAdoptionOutcome::absent;
  }
  if (counterpart->kind() != insertion.kind) {
    return ScanLeafAdoptionOutcome::kindMismatch;
  }
  if (counterpart->filesystemIdentity() != insertion.filesystemIdentity) {
    return ScanLeafAdoptionOutcome::identityMismatch;
  }
  if (counterpart->mtime() != insertion.mtime) {
    return ScanLeafAdoptionOutcome::mtimeMismatch;
  }
  if (counterpart->size() != insertion.size) {
    return ScanLeafAdoptionOutcome::sizeMismatch;
  }
  const SharedItemMetadata previous = predecessorMetadata != nullptr ? predecessorMetadata->metadata(*counterpart) : nullptr;
  if (previous && insertion.metadata) {
    if (previous->linkCount != insertion.metadata->linkCount) {
      return ScanLeafAdoptionOutcome::multiplicityMismatch;
    }
    if (!sameGenerationAndCreation(*previous, *insertion.metadata)) {
      return ScanLeafAdoptionOutcome::metadataTighteningMismatch;
    }
    return ScanLeafAdoptionOutcome::hit;
  }
  return insertion.fileLinkMultiplicity == ScanFileLinkMultiplicity::multiple ? ScanLeafAdoptionOutcome::multiplicityMismatch
                                                                             : ScanLeafAdoptionOutcome::hit;
}

ScanDirectoryAdoptionOutcome ScanBuilder::directoryAdoptionOutcome(const Node& shell, const IndexNode* counterpart,
                                                                   const FilesystemMetadataSnapshot* predecessorMetadata) {
  if (counterpart == nullptr || counterpart->kind() != NodeKind::directory) {
    return ScanDirectoryAdoptionOutcome::absent;
  }
  if (counterpart->filesystemIdentity() != shell.filesystemIdentity()) {
    return ScanDirectoryAdoptionOutcome::identityMismatch;
  }
  if (counterpart->mtime() != shell.mtime) {
    return ScanDirectoryAdoptionOutcome::mtimeMismatch;
  }
  const SharedItemMetadata previous = predecessorMetadata != nullptr ? predecessorMetadata->metadata(*counterpart) : nullptr;
  if (previous && shell.metadata && !sameGenerationAndCreation(*previous, *shell.metadata)) {
    return ScanDirectoryAdoptionOutcome::metadataTighteningMismatch;
  }
  if (!shell.allChildrenAdopted) {
    return ScanDirectoryAdoptionOutcome::notAllChildrenAdopted;
  }
  for (const Child& child : shell.children.entries()) {
    if (child.isMutable()) {
      return ScanDirectoryAdoptionOutcome::notAllChildrenAdopted;
    }
  }
  if (counterpart->children().size() != shell.children.size()) {
    return ScanDirectoryAdoptionOutcome::childCountMismatch;
  }
  if (counterpart->size() != shell.size || counterpart->storage().fileCount() != shell.fileCount()) {
    return ScanDirectoryAdoptionOutcome::crossCheckMismatch;
  }
  return ScanDirectoryAdoptionOutcome::hit;
}

bool ScanBuilder::transferPredecessorAssociation(const IndexNode& adopted,
                                                 const FilesystemMetadataSnapshot* predecessorMetadata,
                                                 FilesystemMetadataStore& metadataStore) {
  if (predecessorMetadata == nullptr) {
    return false;
  }
  SharedItemMetadata record = predecessorMetadata->metadata(adopted);
  if (!record) {
    return false;
  }
  metadataStore.associate(std::move(record), adopted);
  return true;
}

}  // namespace quorrel
