/*
 * Applies the application icon before and after the stored background changes, using one renderer,
 * and samples the backdrop of the resulting window icon. That icon belongs to the whole
 * application.
 */
#include "Quorrel/appicon/ui/ApplicationIcon.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>

#include "Quorrel/OffscreenApplication.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/preferences/SettingsTestSupport.h"

namespace quorrel {
namespace {

class ApplicationIconTest : public testing::PreferenceSessionTest {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    PreferenceSession::configureAtLaunch(false, standard);
  }

  // The backdrop just inside the icon's left edge, halfway down.
  static QRgb backdropOfApplicationIcon() {
    return QApplication::windowIcon().pixmap(QSize(128, 128)).toImage().pixel(18, 64);
  }
};

TEST_F(ApplicationIconTest, FollowsTheChosenBackground) {
  DockIconRenderer renderer;
  ASSERT_TRUE(applyApplicationIcon(renderer));
  const QRgb midnight = backdropOfApplicationIcon();
  // Blue must lead red by more than 20, which no neutral grey could satisfy.
  EXPECT_GT(qBlue(midnight), qRed(midnight) + 20);
  SettingsStore::setDockIconBackground(DockIconBackground::white, *standard);
  // The icon is applied again before it is read, so the new setting is picked up by this call.
  ASSERT_TRUE(applyApplicationIcon(renderer));
  EXPECT_GT(qGray(backdropOfApplicationIcon()), 200);
}

}  // namespace
}  // namespace quorrel
