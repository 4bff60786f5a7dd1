/*
 * Stores each viewer window's frame as four numbers in one text setting per scan root, and reads
 * it back only if the whole text yields a usable frame.
 */
#include "Quorrel/viewer/ViewerWindowFrames.h"

#include <cmath>
#include <cstdio>

#include <fmt/format.h>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

// Reading and saving both build their key here, so spellings of a root that standardize to the
// same path share one frame.
std::string viewerFrameKey(std::string_view rootPath) {
  return std::string(DefaultsViewerWindowFrames::keyPrefix) + standardizePath(rootPath);
}

}  // namespace

ViewerWindowFrames::~ViewerWindowFrames() = default;

std::optional<ViewerWindowFrame> DefaultsViewerWindowFrames::frame(std::string_view rootPath) const {
  if (!persistenceEnabled_) {
    return std::nullopt;
  }
  const auto text = defaults_->stringValue(viewerFrameKey(rootPath));
  ViewerWindowFrame frame;
  if (!text || std::sscanf(text->c_str(), "%lf %lf %lf %lf", &frame.x, &frame.y, &frame.width, &frame.height) != 4) {
    return std::nullopt;
  }
  // `sscanf` also accepts "nan" and "inf", so four parsed numbers are not enough; x and y may be
  // negative.
  const bool usable = std::isfinite(frame.x) && std::isfinite(frame.y) && std::isfinite(frame.width) &&
                      std::isfinite(frame.height) && frame.width > 0 && frame.height > 0;
  return usable ? std::optional(frame) : std::nullopt;
}

void DefaultsViewerWindowFrames::saveFrame(const ViewerWindowFrame& frame, std::string_view rootPath) {
  if (persistenceEnabled_) {
    defaults_->set(viewerFrameKey(rootPath), fmt::format("{} {} {} {}", frame.x, frame.y, frame.width, frame.height));
  }
}

}  // namespace quorrel
