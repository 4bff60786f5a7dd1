#pragma once

#include <QProxyStyle>

#include <memory>

#include "platform/defaults/UserDefaults.h"

namespace quorrel {

// The desktop's style with one change: a tool tip waits the "NSInitialToolTipDelay" setting of
// the user's own defaults (500 ms unless the user stored another) before it shows, read each time
// one is about to show. `baseStyle` names the style it changes (the one the user chose with
// QT_STYLE_OVERRIDE or -style); none: the desktop's default.
class ToolTipDelayStyle final : public QProxyStyle {
 public:
  explicit ToolTipDelayStyle(std::shared_ptr<const UserDefaults> defaults, const QString& baseStyle = {});

  int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;

 private:
  std::shared_ptr<const UserDefaults> defaults_;
};

}  // namespace quorrel
