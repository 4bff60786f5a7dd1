#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// `--saved-scan FILE`: the file opened through the app's coordinator, as the app opens one.
std::expected<QImage, std::string> renderSavedScanFileShot(const ShotRequest& request);
// `--scenario saved-scan --scan-root DIR`: the folder scanned, saved through the viewer's save (into
// the temporary folder, the file named in the output) and opened again.
std::expected<QImage, std::string> renderSavedScanScenarioShot(const ShotRequest& request);
// `--widget saved-scan-progress --operation open|save`.
std::expected<QImage, std::string> renderSavedScanProgressShot(const ShotRequest& request);

}  // namespace quorrel
