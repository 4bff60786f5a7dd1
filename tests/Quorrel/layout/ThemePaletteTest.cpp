/*
 * Holds the built-in themes' colours to their rules: the table's exact values, the hues derived
 * from a hashed string, the twelve top-folder slots and the small shifts that set files of one
 * kind apart. The tests read a theme's band, base colour or jitter strength from FileKindPalette
 * and measure the derived colours against it. Comparisons are exact where a value is copied
 * through, and carry a tiny tolerance where it is summed or shifted.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <set>
#include <string>

#include "Quorrel/layout/FileKindPalette.h"
#include "Quorrel/layout/StableStringHash.h"
#include "Quorrel/layout/ThemePaletteTable.h"

namespace quorrel {
namespace {

// The table as transcribed: its sum and its position-weighted sum catch a changed or moved value.
TEST(ThemePalette, TableIsTranscribedWholeAndEveryCellIsInGamut) {
  const auto& values = ThemePaletteTable::values();
  double sum = 0;
  double weighted = 0;
  for (std::size_t index = 0; index < values.size(); ++index) {
    sum += values[index];
    // Weights start at 1 so that the first cell counts too. Swapping two unequal cells keeps the
    // plain sum but moves this one: 2, 5 gives 2 + 10 = 12, while 5, 2 gives 5 + 4 = 9.
    weighted += static_cast<double>(index + 1) * values[index];
  }
  EXPECT_NEAR(sum, 30338.737, 1e-6);
  EXPECT_NEAR(weighted, 9360255.086, 1e-4);
  for (ColorTheme theme : builtInColorThemes()) {
    for (FileKindCategory category : allCases<FileKindCategory>()) {
      EXPECT_TRUE(FileKindPalette::oklch(category, theme).isInSRGBGamut())
          << rawValue(theme) << " " << rawValue(category);
    }
  }
  EXPECT_EQ(FileKindPalette::oklch(FileKindCategory::app, ColorTheme::classic), (OKLCh{0.65, 0.2, 350}));
  EXPECT_EQ(FileKindPalette::oklch(FileKindCategory::symlink, ColorTheme::graphite), (OKLCh{0.66, 0, 0}));
  EXPECT_EQ(FileKindPalette::proceduralBand(ColorTheme::sapphire), (ProceduralBand{247, 85, 0.07, 0.1}));
  EXPECT_EQ(FileKindPalette::jitterStrength(ColorTheme::magma), 0.5);
  EXPECT_EQ(FileKindPalette::jitterStrength(ColorTheme::custom), 0.65);
  EXPECT_EQ(displayName(ColorTheme::earth), "Earth Tones");
  // An unknown name gives no theme at all instead of falling back to a default one.
  EXPECT_EQ(fromRawValue<ColorTheme>("Casino"), std::nullopt);
}

TEST(ThemePalette, DerivesProceduralColoursFromTheBand) {
  const std::string key = "/Users/a/Projects";
  // Bits 16 to 31 of the hash become a fraction from 0 to 1, both ends included, because 0xFFFF /
  // 65535 is exactly 1.
  const double t = static_cast<double>((stableStringHash(key) >> 16) & 0xFFFF) / 65535;
  // The classic band runs the full circle around 0. Adding 360 keeps the argument of fmod
  // positive, since fmod keeps the sign of its dividend: t = 0.25 gives 90 - 180 + 360 = 270, and
  // t = 0.75 gives 450, which wraps to 90.
  const double expectedHue = std::fmod(t * 360 - 180 + 360, 360.0);
  const OKLCh dark = FileKindPalette::proceduralColor(key, ColorMode::dark, ColorTheme::classic);
  EXPECT_NEAR(dark.h, expectedHue, 1e-9);
  EXPECT_EQ(dark.l, 0.6);
  EXPECT_EQ(dark.c, 0.1);
  EXPECT_EQ(FileKindPalette::proceduralColor(key, ColorMode::light, ColorTheme::classic).l, 0.5);
  // A forest hue stays within its band, 125 ± 70 degrees.
  const double forestHue = FileKindPalette::proceduralColor(key, ColorMode::dark, ColorTheme::forest).h;
  // This band does not cross 0 degrees, so plain comparisons are enough here.
  EXPECT_GE(forestHue, 55);
  EXPECT_LE(forestHue, 195);

  // An empty extension shares the colour of the "_unknown" key.
  EXPECT_EQ(FileKindPalette::otherKindColor("", ColorMode::light, ColorTheme::classic),
            FileKindPalette::otherKindColor("_unknown", ColorMode::light, ColorTheme::classic));
  const OKLCh other = FileKindPalette::otherKindColor("xyz", ColorMode::dark, ColorTheme::bold);
  EXPECT_EQ(other.l, 0.55);
  EXPECT_EQ(other.c, 0.09);
  // Bold is lighter in light mode, 0.78 against 0.55, while classic above goes the other way, 0.5
  // against 0.6.
  EXPECT_EQ(FileKindPalette::otherKindColor("xyz", ColorMode::light, ColorTheme::bold).l, 0.78);
}

// Distance in OKLab, where about 0.02 is just noticeable.
double oklabDistance(const OKLCh& a, const OKLCh& b) {
  constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180;
  // Hue is an angle and chroma a radius, so both colours are turned into plane coordinates first.
  // Hues 359 and 1 then lie close together, and the hue of a grey with zero chroma has no effect.
  const double da = a.c * std::cos(a.h * kRadiansPerDegree) - b.c * std::cos(b.h * kRadiansPerDegree);
  const double db = a.c * std::sin(a.h * kRadiansPerDegree) - b.c * std::sin(b.h * kRadiansPerDegree);
  return std::hypot(a.l - b.l, da, db);
}

// Twelve top folders must be told apart in every theme: neighbouring slots clearly, and the twelve
// as at least eight colours once drawn in 8-bit sRGB.
TEST(ThemePalette, TopFolderSlotsGiveDistinctColoursInEveryBuiltInTheme) {
  for (ColorTheme theme : builtInColorThemes()) {
    const ProceduralBand band = FileKindPalette::proceduralBand(theme);
    std::set<std::array<long, 3>> drawn;
    for (std::int64_t slot = 0; slot < 12; ++slot) {
      const OKLCh colour = FileKindPalette::topFolderSlotColor(slot, theme);
      // Dark lightness whatever the appearance, the band's stroke chroma.
      EXPECT_EQ(colour.l, 0.6) << rawValue(theme);
      EXPECT_EQ(colour.c, band.strokeChroma) << rawValue(theme);
      // The signed shortest way round the circle, from -180 to 180: hue 350 against centre 10
      // gives -20, not 340.
      const double fromCentre = std::remainder(colour.h - band.center, 360.0);
      EXPECT_LE(std::abs(fromCentre), band.span / 2) << rawValue(theme) << " slot " << slot;
      // The modulo pairs slot 11 with slot 0, so the ring is checked where it closes as well.
      const OKLCh next = FileKindPalette::topFolderSlotColor((slot + 1) % 12, theme);
      EXPECT_GE(oklabDistance(colour, next), 0.04) << rawValue(theme) << " slots " << slot << " and next";
      const SRGBComponents rgb = colour.sRGBComponents();
      // The set drops repeats, so two slots that differ in OKLCh but round to the same 8-bit
      // triple count once.
      drawn.insert({std::lround(rgb[0] * 255), std::lround(rgb[1] * 255), std::lround(rgb[2] * 255)});
    }
    EXPECT_GE(drawn.size(), 8U) << rawValue(theme);
    // Any slot number reads modulo twelve.
    EXPECT_EQ(FileKindPalette::topFolderSlotColor(-1, theme), FileKindPalette::topFolderSlotColor(11, theme));
    EXPECT_EQ(FileKindPalette::topFolderSlotColor(12, theme), FileKindPalette::topFolderSlotColor(0, theme));
  }
}

TEST(ThemePalette, JittersFilesWithinTheirThemesStrength) {
  for (ColorTheme theme : {ColorTheme::classic, ColorTheme::magma, ColorTheme::graphite}) {
    const double strength = FileKindPalette::jitterStrength(theme);
    for (int index = 0; index < 50; ++index) {
      const std::string path = "/data/file" + std::to_string(index);
      const OKLCh video = FileKindPalette::jitteredColor("a.mp4", path, NodeKind::file, ColorMode::dark, theme);
      const OKLCh base = FileKindPalette::oklch(FileKindCategory::video, theme);
      // Strength scales the range: magma's 0.5 allows a lightness shift of 0.05 either way. The
      // 1e-12 absorbs rounding.
      EXPECT_LE(std::abs(video.l - base.l), 0.1 * strength + 1e-12);
      EXPECT_EQ(video.h, base.h);
      EXPECT_TRUE(video.isInSRGBGamut());
      // The shift depends on the inputs alone, so a file keeps its colour from one call to the
      // next.
      EXPECT_EQ(video, FileKindPalette::jitteredColor("a.mp4", path, NodeKind::file, ColorMode::dark, theme));

      // An extension without a category takes its base from otherKindColor, keyed without the dot,
      // and may shift only half as far in lightness.
      const OKLCh other = FileKindPalette::jitteredColor("a.qqq", path, NodeKind::file, ColorMode::dark, theme);
      const OKLCh otherBase = FileKindPalette::otherKindColor("qqq", ColorMode::dark, theme);
      EXPECT_LE(std::abs(other.l - otherBase.l), 0.05 * strength + 1e-12);
      EXPECT_EQ(other.h, otherBase.h);
      EXPECT_LE(other.c, otherBase.c);

      // Folders and links are not jittered. The node kind also outranks the name, so a link called
      // l.mp4 is coloured as a link and not as a video.
      EXPECT_EQ(FileKindPalette::jitteredColor("d", path, NodeKind::directory, ColorMode::dark, theme),
                FileKindPalette::oklch(FileKindCategory::directory, theme));
      EXPECT_EQ(FileKindPalette::jitteredColor("l.mp4", path, NodeKind::symlink, ColorMode::dark, theme),
                FileKindPalette::oklch(FileKindCategory::symlink, theme));
    }
  }
}

}  // namespace
}  // namespace quorrel
