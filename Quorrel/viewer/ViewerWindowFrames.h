#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// A window's frame in points: its top-left corner and size.
struct ViewerWindowFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const ViewerWindowFrame&, const ViewerWindowFrame&) = default;
};

// Where a viewer window remembers its frame, one per scan root.
class ViewerWindowFrames {
 public:
  virtual ~ViewerWindowFrames();
  virtual std::optional<ViewerWindowFrame> frame(std::string_view rootPath) const = 0;
  virtual void saveFrame(const ViewerWindowFrame& frame, std::string_view rootPath) = 0;
};

// The least store: one setting per root, "x y width height"; nothing read or written while
// persistence is off (Recovery Mode). A frame that does not parse to a positive size is none.
class DefaultsViewerWindowFrames final : public ViewerWindowFrames {
 public:
  static constexpr std::string_view keyPrefix = "quorrel.viewer.windowFrame.";

  DefaultsViewerWindowFrames(std::shared_ptr<UserDefaults> defaults, bool persistenceEnabled)
      : defaults_(std::move(defaults)), persistenceEnabled_(persistenceEnabled) {}

  std::optional<ViewerWindowFrame> frame(std::string_view rootPath) const override;
  void saveFrame(const ViewerWindowFrame& frame, std::string_view rootPath) override;

 private:
  std::shared_ptr<UserDefaults> defaults_;
  const bool persistenceEnabled_;
};

}  // namespace quorrel
