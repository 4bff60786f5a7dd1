// The adoption checks of a rescan: whether a scanned item, or a finished directory, is the
// previous tree's node unchanged (with that node's metadata record, which the adoption moves into
// this scan).
#include "core/index/builder/ScanBuilder.h"

namespace quorrel {
namespace {

// Inode generations and creation dates compare equal when both are absent.
bool sameGenerationAndCreation(const FilesystemItemMetadata& previous, const FilesystemItemMetadata& current) {
  return previous.identity.filesystemGeneration == current.identity.filesystemGeneration &&
         previous.creationDate == current.creationDate;
}

}  // namespace

// The first difference decides the outcome, so a leaf that changed both kind and size reports
// kindMismatch. `previousRecord` is written only once kind, identity, mtime and size match. Later
// mismatches return with it filled in, so the outcome alone says whether to adopt.
ScanLeafAdoptionOutcome ScanBuilder::leafAdoptionOutcome(const ScanBuilderInsertion& insertion,
                                                         std::optional<IndexNodeView> counterpart,
                                                         const FilesystemMetadataSnapshot* predecessorMetadata,
                                                         SharedItemMetadata& previousRecord) {
  if (!counterpart) {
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
  previousRecord = predecessorMetadata != nullptr ? predecessorMetadata->metadata(*counterpart) : nullptr;
  // Link counts, generation and creation date are compared only when both scans have a record. A
  // count of 1 before and 2 now is refused even though size and mtime agree.
  if (previousRecord && insertion.metadata) {
    if (previousRecord->linkCount != insertion.metadata->linkCount) {
      return ScanLeafAdoptionOutcome::multiplicityMismatch;
    }
    if (!sameGenerationAndCreation(*previousRecord, *insertion.metadata)) {
      return ScanLeafAdoptionOutcome::metadataTighteningMismatch;
    }
    return ScanLeafAdoptionOutcome::hit;
  }
  // Without both records the link counts cannot be compared, so a file known to have multiple
  // links is refused. A hit from here can leave `previousRecord` null.
  return insertion.fileLinkMultiplicity == ScanFileLinkMultiplicity::multiple ? ScanLeafAdoptionOutcome::multiplicityMismatch
                                                                             : ScanLeafAdoptionOutcome::hit;
}

// Unlike for a leaf, a counterpart of another kind is reported as absent.
ScanDirectoryAdoptionOutcome ScanBuilder::directoryAdoptionOutcome(const Node& shell,
                                                                   std::optional<IndexNodeView> counterpart,
                                                                   const FilesystemMetadataSnapshot* predecessorMetadata,
                                                                   SharedItemMetadata& previousRecord) {
  if (!counterpart || counterpart->kind() != NodeKind::directory) {
    return ScanDirectoryAdoptionOutcome::absent;
  }
  if (counterpart->filesystemIdentity() != shell.filesystemIdentity()) {
    return ScanDirectoryAdoptionOutcome::identityMismatch;
  }
  if (counterpart->mtime() != shell.mtime) {
    return ScanDirectoryAdoptionOutcome::mtimeMismatch;
  }
  // Set before the child checks, so a directory refused for its children still hands back the
  // previous record.
  previousRecord = predecessorMetadata != nullptr ? predecessorMetadata->metadata(*counterpart) : nullptr;
  if (previousRecord && shell.metadata && !sameGenerationAndCreation(*previousRecord, *shell.metadata)) {
    return ScanDirectoryAdoptionOutcome::metadataTighteningMismatch;
  }
  if (!shell.allChildrenAdopted) {
    return ScanDirectoryAdoptionOutcome::notAllChildrenAdopted;
  }
  // A child still held as a shell is not a sealed node, so it blocks adoption even when the flag
  // is set.
  for (const Child& child : shell.children.entries()) {
    if (child.isMutable()) {
      return ScanDirectoryAdoptionOutcome::notAllChildrenAdopted;
    }
  }
  // Adopted children alone do not rule out a deletion: with 5 children before and 4 now, all
  // adopted, only the counts differ.
  if (counterpart->children().size() != shell.children.size()) {
    return ScanDirectoryAdoptionOutcome::childCountMismatch;
  }
  // Equal child counts do not prove equal children, so size and file count must agree too.
  if (counterpart->size() != shell.size || counterpart->storage().fileCount() != shell.fileCount()) {
    return ScanDirectoryAdoptionOutcome::crossCheckMismatch;
  }
  return ScanDirectoryAdoptionOutcome::hit;
}

}  // namespace quorrel
