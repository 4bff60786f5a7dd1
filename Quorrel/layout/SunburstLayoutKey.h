#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "Quorrel/preferences/ColorTheme.h"
#include "Quorrel/layout/FileKindCategory.h"
#include "Quorrel/preferences/SemanticColorMode.h"

namespace quorrel {

// Every input that changes a sunburst picture: equal keys give the same picture.
struct SunburstLayoutKey {
  std::string rootPath;
  std::string zoomedPath;  // the node shown at the centre
  std::uint64_t indexVersion = 0;
  std::int64_t pixelWidth = 0;  // points times display scale, rounded half away from zero
  std::int64_t pixelHeight = 0;
  ColorMode colorMode = ColorMode::light;
  ColorTheme colorTheme = ColorTheme::casino;
  SemanticColorMode semanticColorMode = SemanticColorMode::fileKind;
  std::int64_t semanticReferenceTime = 0;   // Unix seconds; 0 when the mode needs none
  std::int64_t semanticAgeHorizonTime = 0;  // Unix seconds; 0 or less: no horizon
  std::optional<FileKindCategory> highlightedCategory;

  // Points times scale, rounded half away from zero (finite inputs only).
  static std::int64_t pixelLength(double points, double scale);

  friend bool operator==(const SunburstLayoutKey&, const SunburstLayoutKey&) = default;
};

struct SunburstLayoutKeyHash {
  std::size_t operator()(const SunburstLayoutKey& key) const noexcept;
};

}  // namespace quorrel
