#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Quorrel/preferences/ColorTheme.h"

namespace quorrel {

// Every input that changes an icicle picture: equal keys give the same picture.
struct IcicleLayoutKey {
  std::string rootPath;
  std::string zoomedPath;  // the node shown in the top row
  std::uint64_t indexVersion = 0;
  std::int64_t pixelWidth = 0;  // points times display scale, rounded half away from zero
  std::int64_t pixelHeight = 0;
  ColorMode colorMode = ColorMode::light;
  ColorTheme colorTheme = ColorTheme::casino;

  friend bool operator==(const IcicleLayoutKey&, const IcicleLayoutKey&) = default;
};

struct IcicleLayoutKeyHash {
  std::size_t operator()(const IcicleLayoutKey& key) const noexcept;
};

}  // namespace quorrel
