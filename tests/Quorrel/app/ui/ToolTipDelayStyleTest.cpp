/*
 * Checks the tool tip wake-up delay a style reports for several stored settings. One style object
 * serves every case, so a newly stored delay must show without the style being rebuilt.
 */
#include "Quorrel/app/ui/ToolTipDelayStyle.h"

#include <gtest/gtest.h>

#include <QCommonStyle>

#include <optional>

#include "Quorrel/preferences/SettingKeys.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

TEST(ToolTipDelayStyle, ATipWaitsTheStoredDelayAndOtherHintsAreTheDesktopsOwn) {
  ensureOffscreenApplication();
  const auto defaults = UserDefaults::open("tool-tip-delay-test", {});
  const ToolTipDelayStyle style(defaults);
  struct Case {
    std::optional<std::int64_t> stored;
    int shown;
  };
  // The unset case has to run first, because a stored value stays in the shared defaults for the
  // cases after it. A stored -5 is expected as 0 and 1'000'000 as 10'000.
  for (const Case& c : {Case{std::nullopt, 500}, Case{150, 150}, Case{-5, 0}, Case{1'000'000, 10'000}}) {
    if (c.stored) {
      defaults->set(settings::initialToolTipDelay.key, *c.stored);
    }
    EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_WakeUpDelay), c.shown) << c.stored.value_or(-1);
  }
  QCommonStyle desktop;
  EXPECT_EQ(style.styleHint(QStyle::SH_ToolTip_FallAsleepDelay), desktop.styleHint(QStyle::SH_ToolTip_FallAsleepDelay));
  // The style the user chose stays the one drawn.
  const ToolTipDelayStyle chosen(defaults, QStringLiteral("Fusion"));
  EXPECT_EQ(chosen.baseStyle()->name().toLower(), "fusion");
}

}  // namespace
}  // namespace quorrel
