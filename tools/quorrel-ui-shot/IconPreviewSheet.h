#pragma once

#include <QImage>

#include <expected>
#include <string>

namespace quorrel {

// The app icon's preview on every taskbar background, left to right in the settings' order, each
// `side` points square and named underneath, drawn at `scale` pixels per point.
std::expected<QImage, std::string> renderIconPreviewSheet(int side, double scale);

}  // namespace quorrel
