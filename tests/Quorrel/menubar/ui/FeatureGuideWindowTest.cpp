/*
 * Drives the feature guide window by clicking its real buttons offscreen and checks how it follows
 * the shared view model. Initial setup blocks the way forward until an access mode is chosen,
 * while a guide opened on request ends in a finish callback. Controls are found by object name, so
 * those names are part of what the window must keep.
 */
#include "Quorrel/menubar/ui/FeatureGuideWindow.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>

#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// Gives null when the window has no such button, which is how the tests check that a choice is not
// offered.
QPushButton* guideButton(QWidget& window, const char* identifier) {
  return window.findChild<QPushButton*>(QString::fromUtf8(identifier));
}

// Handling one event can post others, so several rounds let the window catch up with the model
// before it is looked at.
void settle() {
  for (int round = 0; round < 3; ++round) {
    QApplication::processEvents();
  }
}

TEST(FeatureGuideWindow, InitialSetupContinuesOnlyOnceAModeIsChosen) {
  ensureOffscreenApplication();
  auto model = std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.topics = {initialSetupTopics.begin(), initialSetupTopics.end()},
                                     .presentationMode = OnboardingPresentationMode::initialSetup});
  FeatureGuideWindow window(model);
  EXPECT_EQ(window.windowTitle(), QStringLiteral("Quorrel \u2014 Feature Guide"));
  EXPECT_EQ(window.minimumSize(), QSize(700, 560));
  ASSERT_NE(guideButton(window, "feature-guide.later"), nullptr);
  ASSERT_NE(guideButton(window, "feature-guide.never"), nullptr);
  EXPECT_FALSE(guideButton(window, "feature-guide.continue")->isEnabled());
  // Choosing a mode is the only step between the disabled and the enabled button.
  window.findChild<QRadioButton*>(QStringLiteral("feature-guide.access-mode.read-only"))->click();
  settle();
  ASSERT_TRUE(guideButton(window, "feature-guide.continue")->isEnabled());
  guideButton(window, "feature-guide.continue")->click();
  settle();
  EXPECT_EQ(model->currentTopic(), FeatureGuideTopic::scanAccess);
}

TEST(FeatureGuideWindow, GuideOnRequestOffersNoLaterOrNeverAndEndsWithFinish) {
  ensureOffscreenApplication();
  auto model = std::make_shared<OnboardingViewModel>(
      OnboardingViewModel::Arguments{.topics = {FeatureGuideTopic::welcome},
                                     .presentationMode = OnboardingPresentationMode::featureGuide,
                                     .allowsAutomaticPromptDismissal = false});
  int finished = 0;
  model->onFinish = [&](const FeatureGuideCompletion&) { ++finished; };
  FeatureGuideWindow window(model);
  EXPECT_EQ(guideButton(window, "feature-guide.later"), nullptr);
  EXPECT_EQ(guideButton(window, "feature-guide.never"), nullptr);
  // Even with a single topic the guide does not end here: continuing replaces this step with one
  // that has the finish button.
  guideButton(window, "feature-guide.continue")->click();
  settle();
  ASSERT_NE(guideButton(window, "feature-guide.finish"), nullptr);
  guideButton(window, "feature-guide.finish")->click();
  // No events are processed after the click, so the callback must run within it, and exactly once.
  EXPECT_EQ(finished, 1);
}

}  // namespace
}  // namespace quorrel
