#pragma once

#include "Quorrel/tray/NotchDetector.h"

namespace quorrel {

// The notch warning as a desktop notification; a notification the desktop refuses is recorded as
// "notification_add_failed".
class NotchDesktopNotifier final : public NotchDetector::Notifier {
 public:
  void post(const std::string& title, const std::string& body) override;
};

}  // namespace quorrel
