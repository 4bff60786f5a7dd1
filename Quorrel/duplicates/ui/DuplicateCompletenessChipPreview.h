#pragma once

#include <QImage>

namespace quorrel {

// The completeness chip of a kept duplicates result with no viewer of its root open, for the
// screenshot tool.
QImage duplicatesChipPreviewImage();

}  // namespace quorrel
