/*
 * Checks the palette as a value: its built-in seed, its JSON form and the replacing of single
 * colours, along with the colour arithmetic that keeps components displayable. A palette may have
 * gaps, since each category and age range holds an optional colour. Reading keeps those gaps, and
 * overlay fills them from a complete palette.
 */
#include "Quorrel/layout/CustomColorTheme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Quorrel/layout/OKLCh.h"

namespace quorrel {
namespace {

// NaN fails both comparisons, so it does not count as a unit value.
bool isUnit(double x) { return x >= 0 && x <= 1; }

TEST(CustomColorTheme, TheCasinoSeedIsCompleteAndInTheUnitCube) {
  const CustomColorTheme& seed = CustomColorTheme::casinoSeed();
  for (const auto& colour : seed.colorsByCategory) {
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(colour.has_value());
    EXPECT_TRUE(isUnit(colour->red) && isUnit(colour->green) && isUnit(colour->blue));
  }
  for (const auto& colour : seed.colorsByAgeRange) {
    ASSERT_TRUE(colour.has_value());
    EXPECT_TRUE(isUnit(colour->red) && isUnit(colour->green) && isUnit(colour->blue));
  }
  // Casino's "other" is a muted purple (OKLCh 0.55 0.11 320): red and blue above green.
  const CustomThemeColor other = *seed[FileKindCategory::other];
  EXPECT_GT(other.red, other.green);
  EXPECT_GT(other.blue, other.green);
}

TEST(CustomColorTheme, GamutMappingKeepsLightnessAndHue) {
  // This colour is too strong for sRGB. Only the chroma gives way, from 0.4 to about 0.193, while
  // lightness and hue come back exactly and are compared as such.
  const OKLCh mapped = OKLCh{0.7, 0.4, 150}.gamutMapped();
  EXPECT_EQ(mapped.l, 0.7);
  EXPECT_EQ(mapped.h, 150);
  EXPECT_NEAR(mapped.c, 0.1931, 0.0005);
  EXPECT_TRUE(mapped.isInSRGBGamut());
  const OKLCh inside{0.5, 0.05, 40};
  // A colour that already fits must come back bit for bit, without rounding from a search.
  EXPECT_EQ(inside.gamutMapped(), inside);
  // NaN becomes 0, and the others go to the nearer end: 2 to 1 and -1 to 0.
  EXPECT_EQ(clampUnitRGB({std::numeric_limits<double>::quiet_NaN(), 2, -1}), (SRGBComponents{0, 1, 0}));
}

TEST(CustomColorTheme, ReadsStoredColoursClampedAndSkipsUnknownNames) {
  // Components out of range are clamped: red 2 reads as 1 and green -1 as 0. The entry "movies"
  // lacks green and blue, yet does no harm, because an unknown name is skipped whatever it holds.
  auto decoded = CustomColorTheme::fromJsonData(
      R"({"colors": {"video": {"red": 2, "green": -1, "blue": 0.5}, "movies": {"red": 1}}})");
  ASSERT_TRUE(decoded.has_value()) << decoded.error().message();
  EXPECT_EQ((*decoded)[FileKindCategory::video], (CustomThemeColor{1, 0, 0.5}));
  // The second palette wins where it has a colour; the first fills the rest.
  const CustomColorTheme complete = CustomColorTheme::overlay(CustomColorTheme::casinoSeed(), *decoded);
  EXPECT_EQ(complete[FileKindCategory::video], (CustomThemeColor{1, 0, 0.5}));
  EXPECT_EQ(complete[FileKindCategory::photo], CustomColorTheme::casinoSeed()[FileKindCategory::photo]);
  EXPECT_EQ(complete[SemanticAgeRange::today], CustomColorTheme::casinoSeed()[SemanticAgeRange::today]);
}

TEST(CustomColorTheme, RefusesDataThatIsNoPaletteAsAWhole) {
  // For known names there is no partial success: a missing component, a number given as a string
  // or an incomplete age range refuses everything, even when the other entries are good.
  for (std::string_view bytes : {"", "\xFF\x00garbage", "[]", "{}", R"({"colors": 3})",
                                 R"({"colors": {"video": {"red": 1, "green": 1}}})",
                                 R"({"colors": {"video": {"red": 1, "green": 1, "blue": "1"}}})",
                                 R"({"colors": {}, "ageRangeColors": {"today": {}}})"}) {
    EXPECT_FALSE(CustomColorTheme::fromJsonData(bytes).has_value()) << bytes;
  }
}

TEST(CustomColorTheme, WritesBothMembersAndReadsItsOwnTextBack) {
  const CustomColorTheme theme =
      CustomColorTheme::casinoSeed().settingAgeRangeColor(SemanticAgeRange::week, {0.25, 0.5, 0.75});
  const auto data = theme.jsonData();
  ASSERT_TRUE(data.has_value());
  EXPECT_NE(data->find("\"ageRangeColors\""), std::string::npos);
  // Compared exactly, so the text must carry enough digits to give back the same doubles.
  EXPECT_EQ(CustomColorTheme::fromJsonData(*data), theme);
  // Both members are written even when empty, with the names in alphabetical order. A bare {}
  // would be refused on reading.
  EXPECT_EQ(CustomColorTheme{}.jsonData(), R"({"ageRangeColors":{},"colors":{}})");

  CustomColorTheme broken;
  broken[FileKindCategory::code] = CustomThemeColor{std::numeric_limits<double>::infinity(), 0, 0};
  // JSON has no infinity, so there is no text at all rather than one without that colour.
  EXPECT_EQ(broken.jsonData(), std::nullopt);
}

TEST(CustomColorTheme, ReplacingOneColourKeepsTheOthers) {
  const CustomColorTheme& seed = CustomColorTheme::casinoSeed();
  // The result is a changed copy; the shared seed stays as it was, which the comparisons below
  // depend on.
  const CustomColorTheme changed = seed.settingCategoryColor(FileKindCategory::audio, {0, 0, 1});
  for (FileKindCategory category : allCases<FileKindCategory>()) {
    const std::optional<CustomThemeColor> expected =
        category == FileKindCategory::audio ? CustomThemeColor{0, 0, 1} : seed[category];
    EXPECT_EQ(changed[category], expected);
  }
  EXPECT_EQ(changed.colorsByAgeRange, seed.colorsByAgeRange);
}

}  // namespace
}  // namespace quorrel
