#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The preview panel showing `--preview-file`, as it shows once its read answered.
std::expected<QImage, std::string> renderPreviewShot(const ShotRequest& request);

}  // namespace quorrel
