#pragma once

#include <QImage>
#include <QSize>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace quorrel {

// The scan coverage view drawn from a sample scan: "boundaries-unreadable" (the default),
// "satisfactory", "scanning" or "snapshot"; `mode` "popover" (the default) or "inspector"; at
// `size` when given.
std::expected<QImage, std::string> coverageViewPreviewImage(std::string_view state, std::string_view mode,
                                                            std::optional<QSize> size);

// The main visualisation's chip in its four states, and the search chip with its evidence open.
QImage completenessChipsPreviewImage();

}  // namespace quorrel
