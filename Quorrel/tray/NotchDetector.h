#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/defaults/UserDefaults.h"
#include "platform/desktop/ScreenNotchGeometry.h"

namespace quorrel {

// Tells the user once when the status item sits under the camera notch of the main screen, where
// nobody can see it. Main queue only.
class NotchDetector {
 public:
  static constexpr std::string_view title = "Quorrel might be hidden behind the notch";
  static constexpr std::string_view body =
      "Quorrel's tray icon may be obscured by the camera notch. To make space, close other tray apps you don't "
      "need.";
  static constexpr std::string_view requestIdentifier = "quorrel.notch.obscured";

  // Posts a user notification; whether it shows is the desktop's to decide.
  class Notifier {
   public:
    virtual ~Notifier() = default;
    virtual void post(const std::string& title, const std::string& body) = 0;
  };

  NotchDetector(std::shared_ptr<UserDefaults> defaults, std::shared_ptr<Notifier> notifier);

  // Warns, and remembers it did, when the item's frame lies under the notch of `mainScreen`
  // (unavailable: there is no main screen). `statusItemFrame` is none when the item has no
  // window to measure.
  void warnIfStatusItemObscured(const std::expected<ScreenNotchGeometry, ScreenNotchUnavailable>& mainScreen,
                                const std::optional<ScreenSpan>& statusItemFrame);

  // Whether `frame` overlaps the gap between the menu-bar strips beside the notch; edges that
  // only touch the gap do not.
  static bool isObscured(const ScreenNotchGeometry& screen, const std::optional<ScreenSpan>& frame);

 private:
  std::shared_ptr<UserDefaults> defaults_;
  std::shared_ptr<Notifier> notifier_;
};

}  // namespace quorrel
