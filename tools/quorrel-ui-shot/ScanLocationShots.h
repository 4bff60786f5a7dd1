#pragma once

#include <QImage>

#include <expected>
#include <optional>
#include <string>
#include <vector>

#include "Quorrel/access/VolumeInfo.h"

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The volumes of a `--volumes FILE` fixture: an array of {"path", "name", "local", "removable",
// "type"}; without a file, this machine's volumes as the app lists them (the hidden ones only
// with `includeHidden`, for the surfaces that offer to show them).
std::expected<std::vector<VolumeInfo>, std::string> shotVolumes(const std::optional<std::string>& file,
                                                                bool includeHidden);

// "Choose What to Scan" over the volumes of `--volumes FILE` (none: this machine's).
std::expected<QImage, std::string> renderScanPickerShot(const ShotRequest& request);
// The window of the source `--placeholder DIR` or `--forgotten DIR`, its rail listing the
// `--volumes` and the source itself.
std::expected<QImage, std::string> renderScanPlaceholderShot(const ShotRequest& request);
std::expected<QImage, std::string> renderForgottenScanShot(const ShotRequest& request);
// The icon palette of the source `--icon-palette DIR`, with its default icon marked.
std::expected<QImage, std::string> renderIconPaletteShot(const ShotRequest& request);

}  // namespace quorrel
