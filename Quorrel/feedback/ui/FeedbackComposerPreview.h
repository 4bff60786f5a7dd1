#pragma once

#include <QImage>

#include <expected>
#include <string>
#include <string_view>

namespace quorrel {

// The feedback window with the running build's address and site and a two-line message, drawn
// offscreen: `state` "" (as opened), "copied" (after Copy Message) or "too-long" (after an email
// link that did not open).
std::expected<QImage, std::string> feedbackComposerPreviewImage(std::string_view state);

}  // namespace quorrel
