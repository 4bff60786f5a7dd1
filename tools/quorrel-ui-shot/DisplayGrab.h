#pragma once

#include <QImage>

#include <expected>
#include <string>

namespace quorrel {

// Everything on the X display this process is connected to, as another program (a running app)
// drew it.
std::expected<QImage, std::string> grabWholeDisplay();

}  // namespace quorrel
