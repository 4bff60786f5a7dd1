#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The settings window at `--section NAME` (a section's raw value; General without one), over a
// settings store of its own. The Volumes tab lists the `--volumes FILE` fixture, else two
// sample volumes; `--state` picks a state of the scanning tabs (ScanSettingsShotStates.h) and
// `--size` the window's size.
std::expected<QImage, std::string> renderSettingsShot(const ShotRequest& request);

}  // namespace quorrel
