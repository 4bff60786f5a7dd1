#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/preferences/ViewerSettingOptions.h"
#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/preferences/SemanticColorMode.h"

namespace quorrel {

// Every input that changes a treemap picture: two requests with equal keys give the same picture,
// so the viewer caches and compares renders by key. Equality and hashing go over every field in
// declaration order; an absent optional differs from every present value (an absent
// `scannedCapacityBytes` differs from 0).
struct TreemapLayoutKey {
  std::string rootPath;
  std::string zoomedPath;  // equal to rootPath when not zoomed
  std::uint64_t indexVersion = 0;
  std::int64_t pixelWidth = 0;   // points times display scale, rounded half away from zero
  std::int64_t pixelHeight = 0;
  ColorMode colorMode = ColorMode::light;
  ColorTheme colorTheme = ColorTheme::casino;
  SemanticColorMode semanticColorMode = SemanticColorMode::fileKind;
  bool recognizedAIModelPatternEnabled = false;
  std::optional<std::string> semanticBaselineRevisionID;  // growthDelta mode only
  std::int64_t semanticReferenceTime = 0;   // Unix seconds, a multiple of 300; 0 where unused
  std::int64_t semanticAgeHorizonTime = 0;  // Unix seconds; 0 when none
  std::optional<FileKindCategory> highlightedCategory;
  std::int64_t freeSpaceBytes = 0;      // 0 or less: no free-space tile
  std::int64_t unscannedSpaceBytes = 0; // 0 or less: no other-used-space tile
  std::optional<std::int64_t> scannedCapacityBytes;  // the scanned strip's weight in place of the root's size
  FreeSpaceStyle freeSpaceStyle = FreeSpaceStyle::polkaDot;
  FreeSpacePlacement freeSpacePlacement = FreeSpacePlacement::automatic;
  TreemapVerticalOrdering verticalOrdering = TreemapVerticalOrdering::balanced;

  // This key with another baseline revision (the viewer compares requests with none on both).
  TreemapLayoutKey withBaselineRevision(std::optional<std::string> revisionID) const;

  friend bool operator==(const TreemapLayoutKey&, const TreemapLayoutKey&) = default;
};

struct TreemapLayoutKeyHash {
  std::size_t operator()(const TreemapLayoutKey& key) const noexcept;
};

}  // namespace quorrel
