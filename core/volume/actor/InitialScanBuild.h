#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "core/coverage/records/ScanProgress.h"
#include "core/index/builder/ScanBuilder.h"
#include "core/volume/actor/InitialScanMutationOverlay.h"

namespace quorrel {

// The tree a full scan (the first or a rescan) builds until it is published whole: the builder,
// the scan generation it serves, whether the scan's first event is still to confirm the root's
// identity (nothing of the tree is published before), the fences the watch and the app's own
// changes set in it meanwhile, and the scan's figures: its progress, the folders it sealed and the
// most mutable node shells its builder held at once. On the actor's queue only.
class InitialScanBuild {
 public:
  InitialScanBuild();

  // Null unless a full scan is building its tree.
  ScanBuilder* builder() const noexcept { return builder_.get(); }
  std::optional<std::int64_t> generation() const noexcept { return generation_; }
  bool isRootIdentityHandshakePending() const noexcept { return rootIdentityHandshakePending_; }
  // The scan's first event came: answers whether the root's identity was still to be confirmed.
  bool endRootIdentityHandshake() { return std::exchange(rootIdentityHandshakePending_, false); }
  InitialScanMutationOverlay& overlay() noexcept { return overlay_; }
  const InitialScanMutationOverlay& overlay() const noexcept { return overlay_; }

  // The scan of `generation` starts building its tree with `builder`; the figures start afresh.
  void begin(std::unique_ptr<ScanBuilder> builder, std::int64_t generation);
  // Lets go of a builder its last publication finalised, which can be published no more.
  void releaseBuilder();
  // Lets go of the builder, its fences, its generation and the handshake.
  void drop();
  // Whether the builder holds a metadata record for the item at `path`.
  bool builderHoldsMetadata(std::string_view path) const;

  const std::optional<ScanProgress>& progress() const noexcept { return progress_; }
  void setProgress(const ScanProgress& progress) { progress_ = progress; }
  void resetProgress() { progress_.reset(); }
  std::int64_t successfulSealCount() const noexcept { return successfulSealCount_; }
  void addSuccessfulSeals(std::int64_t count) { successfulSealCount_ += count; }
  std::uint64_t maximumMutableNodeShellCount() const noexcept { return maximumMutableNodeShellCount_; }
  // Takes the builder's count of mutable node shells into the maximum.
  void sampleMutableNodeShells();

 private:
  std::unique_ptr<ScanBuilder> builder_;
  std::optional<std::int64_t> generation_;
  bool rootIdentityHandshakePending_ = false;
  InitialScanMutationOverlay overlay_;
  std::optional<ScanProgress> progress_;
  std::int64_t successfulSealCount_ = 0;
  std::uint64_t maximumMutableNodeShellCount_ = 1;
};

}  // namespace quorrel
