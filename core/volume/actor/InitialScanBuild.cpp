/*
 * Ties the builder of a running full scan to its generation, its fences and its figures. A scan
 * enters through begin, which resets all of them together, and leaves through releaseBuilder or
 * drop. The figures outlive both and stay readable until the next begin.
 */
#include "core/volume/actor/InitialScanBuild.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/index/tree/PathContainment.h"
#include "core/volume/actor/DroppedScanBuilderRelease.h"

namespace quorrel {
namespace {

constexpr std::int64_t overlayMemoryBudgetBytes = 134'217'728;
constexpr std::size_t overlayReservedFenceCount = 8'192;

}  // namespace

InitialScanBuild::InitialScanBuild() : overlay_(std::nullopt, overlayMemoryBudgetBytes, overlayReservedFenceCount) {}

void InitialScanBuild::begin(std::unique_ptr<ScanBuilder> builder, std::int64_t generation) {
  builder_ = std::move(builder);
  generation_ = generation;
  rootIdentityHandshakePending_ = true;
  overlay_.begin(generation);
  progress_.reset();
  successfulSealCount_ = 0;
  maximumMutableNodeShellCount_ = 1;
}

// The move leaves builder_ null, while the generation and the fences stay in force until drop.
void InitialScanBuild::releaseBuilder() { DroppedScanBuilderRelease::release(std::move(builder_)); }

void InitialScanBuild::drop() {
  overlay_.end();
  releaseBuilder();
  generation_.reset();
  rootIdentityHandshakePending_ = false;
}

// Needs a builder. A path outside the scan root answers false, and the root itself has no
// components below it, so it is looked up directly.
bool InitialScanBuild::builderHoldsMetadata(std::string_view path) const {
  const auto components = PathContainment::relativeComponents(path, builder_->scanRootPath());
  if (!components) {
    return false;
  }
  if (components->empty()) {
    return builder_->root().metadata != nullptr;
  }
  std::vector<std::string_view> views(components->begin(), components->end());
  const std::optional<ScanBuilder::Child> child = builder_->root().descendant(views);
  if (!child) {
    return false;
  }
  // A mutable child carries its metadata in its shell, a sealed one has it in the builder's
  // metadata store.
  return child->isMutable() ? child->shell().metadata != nullptr
                            : builder_->metadataStore().metadata(child->sealed()) != nullptr;
}

// Needs a live builder, so the last sample has to come before releaseBuilder or drop.
void InitialScanBuild::sampleMutableNodeShells() {
  maximumMutableNodeShellCount_ = std::max(maximumMutableNodeShellCount_, builder_->maximumMutableNodeShellCount());
}

}  // namespace quorrel
