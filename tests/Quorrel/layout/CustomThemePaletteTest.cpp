// The palette and the semantic colours under the custom theme, read through the preference session.
#include <gtest/gtest.h>

#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/layout/CustomColorThemeSetting.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "Quorrel/layout/CustomColorTheme.h"
#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/SemanticColorPolicy.h"
#include "Quorrel/layout/ThemePaletteTable.h"

namespace quorrel {
namespace {

// The palette functions under test take no store as an argument but read through the preference
// session. The session therefore has to be set up on this test's store before the first colour is
// asked for, and later writes to the same store then reach the palette.
class CustomThemePaletteTest : public testing::PreferenceSessionTest {
 protected:
  void SetUp() override { PreferenceSession::configureAtLaunch(false, standard); }
};

// Custom colours are kept as sRGB components, so even an unchanged casino colour makes a trip
// through sRGB and back. The expected value makes the same trip; comparing with the table's own
// colour would fail on colours that sRGB cannot hold.
OKLCh casinoRoundTrip(FileKindCategory category) {
  return OKLCh::fromSRGB(clampUnitRGB(ThemePaletteTable::colour(ColorTheme::casino, category).sRGBComponents()))
      .gamutMapped();
}

// Hue is in degrees and so a much larger number than lightness and chroma, hence its wider
// tolerance.
void expectNear(const OKLCh& actual, const OKLCh& expected) {
  EXPECT_NEAR(actual.l, expected.l, 1e-12);
  EXPECT_NEAR(actual.c, expected.c, 1e-12);
  EXPECT_NEAR(actual.h, expected.h, 1e-9);
}

TEST_F(CustomThemePaletteTest, WithoutStoredColoursTheCustomThemeIsCasinoThroughSRGB) {
  for (FileKindCategory category : allCases<FileKindCategory>()) {
    SCOPED_TRACE(rawValue(category));
    expectNear(FileKindPalette::oklch(category, ColorTheme::custom), casinoRoundTrip(category));
  }
  const ProceduralBand band = FileKindPalette::proceduralBand(ColorTheme::custom);
  EXPECT_NEAR(band.center, 320, 0.5);
  EXPECT_EQ(band.span, 90);
  // The custom theme gives this path the plain directory colour, and the unknown kind below the
  // colour of other.
  EXPECT_EQ(FileKindPalette::proceduralColor("/any", ColorMode::light, ColorTheme::custom),
            casinoRoundTrip(FileKindCategory::directory));
  EXPECT_EQ(FileKindPalette::otherKindColor("zz", ColorMode::light, ColorTheme::custom),
            casinoRoundTrip(FileKindCategory::other));
  // A negative slot is valid input and gives a colour too: -1 lands on symlink, and 13 lands on
  // photo.
  EXPECT_EQ(FileKindPalette::topFolderSlotColor(-1, ColorTheme::custom), casinoRoundTrip(FileKindCategory::symlink));
  EXPECT_EQ(FileKindPalette::topFolderSlotColor(13, ColorTheme::custom), casinoRoundTrip(FileKindCategory::photo));

  for (SemanticAgeRange range : allCases<SemanticAgeRange>()) {
    SCOPED_TRACE(rawValue(range));
    const SemanticColorSwatch casino = SemanticColorPolicy::ageDescriptor(range, ColorTheme::casino).swatch;
    // The age colours start as swatches, so they are first mapped into the gamut and then make the
    // same trip through sRGB as the categories.
    const OKLCh expected =
        OKLCh::fromSRGB(clampUnitRGB(OKLCh{casino.lightness, casino.chroma, casino.hueDegrees}.gamutMapped().sRGBComponents()))
            .gamutMapped();
    const SemanticColorSwatch custom = SemanticColorPolicy::ageDescriptor(range, ColorTheme::custom).swatch;
    expectNear({custom.lightness, custom.chroma, custom.hueDegrees}, expected);
    EXPECT_EQ(custom.opacity, 1);
  }
}

TEST_F(CustomThemePaletteTest, StoredColoursReachThePaletteAndTheRamps) {
  // The components are clamped on the way: 2, -1 and 0.5 reach the palette as 1, 0 and 0.5.
  CustomColorThemeSetting::setCategoryColor(FileKindCategory::video, 2, -1, 0.5, *standard);
  CustomColorThemeSetting::setAgeRangeColor(SemanticAgeRange::today, 0, 0, 1, *standard);
  expectNear(FileKindPalette::oklch(FileKindCategory::video, ColorTheme::custom), OKLCh::fromSRGB(1, 0, 0.5).gamutMapped());
  // The stored palette must not disturb a category that was never set.
  expectNear(FileKindPalette::oklch(FileKindCategory::photo, ColorTheme::custom), casinoRoundTrip(FileKindCategory::photo));
  const SemanticColorSwatch today = SemanticColorPolicy::ageDescriptor(SemanticAgeRange::today, ColorTheme::custom).swatch;
  expectNear({today.lightness, today.chroma, today.hueDegrees}, OKLCh::fromSRGB(0, 0, 1).gamutMapped());

  // A palette of only black has no hue direction: the widest spread.
  CustomColorTheme black;
  // Every category is filled, so that no colour with a hue of its own is left to give the palette
  // a direction.
  for (FileKindCategory category : allCases<FileKindCategory>()) {
    black[category] = CustomThemeColor{0, 0, 0};
  }
  // Compared exactly and without a tolerance, so any change in how the spread is worked out shows
  // here.
  EXPECT_EQ(SemanticRampTransform::paletteStatistics(black).spread, 368.8643888545196);
}

TEST(CustomColorThemeSeed, SeedsEveryColourFromABuiltInTheme) {
  const CustomColorTheme sakura = CustomColorTheme::seedColors(ColorTheme::sakura);
  for (FileKindCategory category : allCases<FileKindCategory>()) {
    // The expected value goes through the same conversion to sRGB as the seed, so the two can be
    // compared exactly.
    EXPECT_EQ(sakura[category], CustomThemeColor::fromOKLCh(ThemePaletteTable::colour(ColorTheme::sakura, category)));
  }
  for (SemanticAgeRange range : allCases<SemanticAgeRange>()) {
    const SemanticColorSwatch swatch = SemanticColorPolicy::ageDescriptor(range, ColorTheme::sakura).swatch;
    // Unlike the table's category colours above, the swatch is mapped into the gamut before it is
    // converted. Without that step the components would be cut off one by one, which can shift the
    // hue.
    EXPECT_EQ(sakura[range], CustomThemeColor::fromOKLCh(OKLCh{swatch.lightness, swatch.chroma, swatch.hueDegrees}.gamutMapped()));
  }
  // The custom theme has no built-in colours of its own to copy, so seeding from it gives the
  // casino seed.
  EXPECT_EQ(CustomColorTheme::seedColors(ColorTheme::custom), CustomColorTheme::casinoSeed());
  // NaN becomes 0, 3 is cut to 1, and 0.25 is already in range and stays.
  EXPECT_EQ(CustomThemeColor::clamped(std::numeric_limits<double>::quiet_NaN(), 3, 0.25), (CustomThemeColor{0, 1, 0.25}));
}

}  // namespace
}  // namespace quorrel
