#pragma once

#include <QImage>

#include <expected>
#include <string>
#include <string_view>

namespace quorrel {

// The feedback window with an example address and site and a two-line message, drawn offscreen:
// `state` "" (as opened), "copied" (after Copy Message) or "too-long" (after a refused email link).
std::expected<QImage, std::string> feedbackComposerPreviewImage(std::string_view state);

}  // namespace quorrel
