#pragma once

#include <QProxyStyle>

#include <memory>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The desktop's style with one change: a tool tip waits the "NSInitialToolTipDelay" setting of
// the user's own defaults (500 ms unless the user stored another) before it shows, read each time
// one is about to show.
class ToolTipDelayStyle final : public QProxyStyle {
 public:
  explicit ToolTipDelayStyle(std::shared_ptr<const UserDefaults> defaults);

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

 private:
  std::shared_ptr<const UserDefaults> defaults_;
};

}  // namespace quorrel
