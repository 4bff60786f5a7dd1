/*
 * Checks when the notch detector calls a status item hidden and how often it says so. The geometry
 * rule is tested through a static function that needs no state. The warning tests go through a
 * detector that shares its defaults and its notifier with the fixture, so each one can read back
 * both the stored flag and the posted messages.
 */
#include "Quorrel/tray/NotchDetector.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Joins title and body into one string, so a single comparison covers the number of posts, their
// order and their text.
struct RecordingNotchNotifier final : NotchDetector::Notifier {
  std::vector<std::string> posts;
  void post(const std::string& title, const std::string& body) override { posts.push_back(title + " | " + body); }
};

// A notched screen whose menu bar ends left of the notch at 640 and starts again at 820.
ScreenNotchGeometry notchedScreen() {
  return {.topSafeAreaInset = 32, .auxiliaryTopLeftArea = ScreenSpan{0, 640}, .auxiliaryTopRightArea = ScreenSpan{820, 1512}};
}

class NotchDetectorTest : public ::testing::Test {
 protected:
  bool warned() const { return SettingsStore::read(*defaults, settings::notchWarningShown); }
  // Tells a flag that was never stored from one stored as false, a difference that warned() does
  // not show.
  bool flagStored() const { return defaults->boolValue(settings::notchWarningShown.key).has_value(); }

  std::shared_ptr<UserDefaults> defaults = UserDefaults::open("notch-detector-test", {});
  std::shared_ptr<RecordingNotchNotifier> notifier = std::make_shared<RecordingNotchNotifier>();
  // Must stay below the two members it is built from, because members are initialised in the order
  // of declaration.
  NotchDetector detector{defaults, notifier};
};

TEST_F(NotchDetectorTest, OnlyAFrameOverlappingTheGapIsObscured) {
  struct Case {
    ScreenSpan frame;
    bool obscured;
  };
  // The gap runs from 640 to 820 and its edges count as clear: 610-640 and 820-850 only touch it.
  // 630-650 reaches 10 into it from the left and 815-830 reaches 5 from the right, so a partial
  // overlap is enough.
  for (const Case& entry : {Case{{600, 630}, false}, Case{{700, 730}, true}, Case{{610, 640}, false},
                            Case{{820, 850}, false}, Case{{630, 650}, true}, Case{{815, 830}, true}}) {
    EXPECT_EQ(NotchDetector::isObscured(notchedScreen(), entry.frame), entry.obscured)
        << entry.frame.minX << "-" << entry.frame.maxX;
  }
  // Without the right strip the gap has no known end, so the same 700-730 frame that was obscured
  // above no longer is.
  ScreenNotchGeometry noRightStrip = notchedScreen();
  noRightStrip.auxiliaryTopRightArea.reset();
  EXPECT_FALSE(NotchDetector::isObscured(noRightStrip, ScreenSpan{700, 730}));
  EXPECT_FALSE(NotchDetector::isObscured(notchedScreen(), std::nullopt)) << "an item without a window";
}

TEST_F(NotchDetectorTest, WarnsOnceAndRemembersIt) {
  detector.warnIfStatusItemObscured(notchedScreen(), ScreenSpan{600, 630});
  EXPECT_TRUE(notifier->posts.empty());
  EXPECT_FALSE(flagStored()) << "the next launch checks again";

  // The first call posts and stores the flag; the second, with the same obscured frame, must add
  // nothing.
  detector.warnIfStatusItemObscured(notchedScreen(), ScreenSpan{700, 730});
  detector.warnIfStatusItemObscured(notchedScreen(), ScreenSpan{700, 730});
  EXPECT_EQ(notifier->posts, std::vector<std::string>{std::string(NotchDetector::title) + " | " +
                                                      std::string(NotchDetector::body)});
  EXPECT_TRUE(warned());
}

TEST_F(NotchDetectorTest, NoNotchOrNoScreenWarnsOfNothing) {
  // Both strips are still present, so it is the zero inset alone that makes this a screen without
  // a notch.
  ScreenNotchGeometry flat = notchedScreen();
  flat.topSafeAreaInset = 0;
  detector.warnIfStatusItemObscured(flat, ScreenSpan{700, 730});
  detector.warnIfStatusItemObscured(mainScreenNotchGeometry(), ScreenSpan{700, 730});
  EXPECT_TRUE(notifier->posts.empty());
  EXPECT_FALSE(flagStored());
  EXPECT_FALSE(mainScreenNotchGeometry().error().reason.empty()) << "this desktop says why it cannot tell";
}

}  // namespace
}  // namespace quorrel
