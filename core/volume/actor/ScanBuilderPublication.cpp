/*
 * Brackets one conversion of the builder, interim or final, between raising its accounting flag
 * and starting its ownership tracker afresh.
 */
#include "core/volume/actor/ScanBuilderPublication.h"

#include "core/index/builder/ScanBuilderNode.h"

namespace quorrel {

ScanBuilder::FinalizedTree ScanBuilderPublication::convert(ScanBuilder& builder, bool finalizes) {
  // With a cached root snapshot the flag is not raised here; it is lowered below either way.
  if (!builder.root().cachedSnapshot) {
    builder.publicationAllocationAccountingInFlight = true;
  }
  ScanBuilder::FinalizedTree converted =
      finalizes ? builder.finalize()
                : ScanBuilder::FinalizedTree{
                      builder.snapshot(),
                      FilesystemMetadataStore(nullptr, nullptr, FilesystemMetadataCapturePolicy::disabled())};
  // Reset only after the conversion, once `converted` holds the tree by itself.
  builder.currentOnlyImmutableOwnershipTracker().reset();
  builder.publicationAllocationAccountingInFlight = false;
  return converted;
}

}  // namespace quorrel
