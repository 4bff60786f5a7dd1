#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// "Choose What to Scan" over the volumes of `--volumes FILE` (none: no volumes).
std::expected<QImage, std::string> renderScanPickerShot(const ShotRequest& request);
// The window of the source `--placeholder DIR` or `--forgotten DIR`, its rail listing the
// `--volumes` and the source itself.
std::expected<QImage, std::string> renderScanPlaceholderShot(const ShotRequest& request);
std::expected<QImage, std::string> renderForgottenScanShot(const ShotRequest& request);
// The icon palette of the source `--icon-palette DIR`, with its default icon marked.
std::expected<QImage, std::string> renderIconPaletteShot(const ShotRequest& request);

}  // namespace quorrel
