#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The Analytics Data window over a spool of its own: empty by default; "two-pending" holds two
// waiting signals with the first selected.
std::expected<QImage, std::string> renderAnalyticsInspectorShot(const ShotRequest& request);

}  // namespace quorrel
