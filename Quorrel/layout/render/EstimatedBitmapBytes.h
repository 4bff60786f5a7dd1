#pragma once

#include <cstdint>
#include <optional>

#include "Quorrel/layout/render/PointSizedImage.h"

namespace quorrel {

// The bytes behind a picture's pixels: bytes per line times height, saturating; nothing when the
// picture has no pixels.
std::optional<std::uint64_t> estimatedBitmapBytes(const PointSizedImage& image);

}  // namespace quorrel
