#pragma once

#include <expected>
#include <string>

namespace quorrel {

// Whether the app runs as an ordinary taskbar app or as an accessory that lives in the tray.
enum class ActivationPolicy { regular, accessory };

struct ActivationPolicyUnavailable {
  std::string reason;  // a sentence for people
};

// Linux desktops give an app no switch between the two: its taskbar entries come and go with its
// windows. Every answer is unavailable, with that reason; the taskbar is left alone.
std::expected<void, ActivationPolicyUnavailable> setActivationPolicy(ActivationPolicy policy);

}  // namespace quorrel
