#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The app's coordinator opens `firstRoot`, then the request's second root, each in a real viewer
// window arranged as the app arranges them; the picture is the second root's window once its
// scan completed. With `listWindows` the titles of the viewer windows left open go to stdout.
std::expected<QImage, std::string> renderViewerArrangementShot(const ShotRequest& request,
                                                               const std::string& firstRoot);

}  // namespace quorrel
