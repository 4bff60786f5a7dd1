#include "Quorrel/appicon/DockIconRecolor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace quorrel {
namespace {

SRGBComponents componentsOfHex(std::uint32_t rgb) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0};
}

struct TintCase {
  DockIconBackground background;
  std::uint32_t rgb;
  double shadowExponent;
};

// Each background's colour sits where the backdrop's shadows end, at source lightness 0.32; below
// it the lightness falls to black by the background's exponent, above it rises towards white.
TEST(DockIconTintTable, PlacesEachBackgroundsColourAtTheShadowEdgeAndShapesItsShadows) {
  EXPECT_FALSE(dockIconTint(DockIconBackground::midnight));
  const TintCase cases[] = {
      {DockIconBackground::black, 0x1D1E20, 1.0},    {DockIconBackground::darkGray, 0x45484D, 0.85},
      {DockIconBackground::plum, 0x4E4258, 0.9},     {DockIconBackground::taupe, 0x948A80, 0.6},
      {DockIconBackground::beige, 0xE2D4BC, 0.45},   {DockIconBackground::lightBlue, 0xC3DAE8, 0.45},
      {DockIconBackground::white, 0xF4F5F3, 0.4},
  };
  for (const TintCase& tint : cases) {
    SCOPED_TRACE(std::string(rawValue(tint.background)));
    ASSERT_TRUE(dockIconTint(tint.background));
    const DockIconTintTable table(*dockIconTint(tint.background));
    const SRGBComponents expected = componentsOfHex(tint.rgb);
    const SRGBComponents& atEdge = table.entryForLightness(0.32);
    for (int channel = 0; channel < 3; ++channel) {
      EXPECT_NEAR(atEdge[channel], expected[channel], 0.006);
    }
    EXPECT_EQ(table[0], (SRGBComponents{0, 0, 0}));

    const double tintLightness = OKLCh::fromSRGB(expected).l;
    const double halfShadow = OKLCh::fromSRGB(table[160]).l;
    EXPECT_NEAR(halfShadow, tintLightness * std::pow(160.0 / 1023 / 0.32, tint.shadowExponent), 0.003);
    const double brightest = OKLCh::fromSRGB(table[1023]).l;
    EXPECT_NEAR(brightest, tintLightness + (1 - tintLightness) * 0.6, 0.003);
    for (std::size_t index = 1; index < DockIconTintTable::kSize; ++index) {
      ASSERT_GE(OKLCh::fromSRGB(table[index]).l + 1e-9, OKLCh::fromSRGB(table[index - 1]).l) << index;
    }
  }
}

TEST(DockIconBackdropWeight, TakesBlueAndDarkNeutralPixelsAndLeavesTheMark) {
  struct Case {
    const char* name;
    std::uint32_t rgb;
    double weight;
  };
  const Case cases[] = {
      {"midnight top", 0x223568, 1},  {"midnight bottom", 0x0B1430, 1}, {"near black", 0x121212, 1},
      {"sky blue", 0x4A90E2, 1},      {"white", 0xFFFFFF, 0},           {"cream", 0xF3EFE6, 0},
      {"amber", 0xF4B23E, 0},         {"coral", 0xEE6C4D, 0},           {"mint", 0x63D5A4, 0},
      {"mid grey", 0x808080, 0},      {"dark brown", 0x2B1A0E, 0},
  };
  for (const Case& pixel : cases) {
    EXPECT_NEAR(dockIconBackdropWeight(OKLCh::fromSRGB(componentsOfHex(pixel.rgb))), pixel.weight, 1e-6) << pixel.name;
  }
  // Inside the blue band every lightness is backdrop; past it, a light colour is not.
  for (const double lightness : {0.1, 0.5, 0.95}) {
    EXPECT_NEAR(dockIconBackdropWeight(OKLCh{lightness, 0.08, 250}), 1, 1e-6) << lightness;
  }
  EXPECT_EQ(dockIconBackdropWeight(OKLCh{0.6, 0.1, 300}), 0);
  EXPECT_EQ(dockIconBackdropWeight(OKLCh{0.8, 0.15, 60}), 0) << "a light saturated orange";
  // Edges fade: a hue halfway into the blue band is partly backdrop.
  const double edge = dockIconBackdropWeight(OKLCh{0.6, 0.1, 221});
  EXPECT_GT(edge, 0.3);
  EXPECT_LT(edge, 0.7);
}

// A 3 x 2 picture with two bytes of padding per row: opaque and half-transparent backdrop, the
// mark's colours and a transparent hole.
TEST(RecolorDockIconPixels, RecoloursOnlyTheBackdropAndKeepsAlphaAndPadding) {
  constexpr std::size_t kRow = 3 * 4 + 2;
  std::vector<std::uint8_t> bytes = {
      0x16, 0x21, 0x4A, 0xFF, /**/ 0xFF, 0xFF, 0xFF, 0xFF, /**/ 0x0B, 0x11, 0x25, 0x80, /**/ 0xAB, 0xAB,
      0xF4, 0xB2, 0x3E, 0xFF, /**/ 0x00, 0x00, 0x00, 0x00, /**/ 0x16, 0x21, 0x4A, 0xFF, /**/ 0xAB, 0xAB,
  };
  const std::vector<std::uint8_t> original = bytes;
  const DockIconTintTable table(*dockIconTint(DockIconBackground::beige));
  recolorDockIconPixels({bytes, 3, 2, kRow}, table);

  const auto pixel = [&bytes](std::size_t row, std::size_t column) { return &bytes[row * kRow + column * 4]; };
  const SRGBComponents navy = componentsOfHex(0x16214A);
  const SRGBComponents& entry = table.entryForLightness(OKLCh::fromSRGB(navy).l);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(pixel(0, 0)[channel], entry[channel] * 255, 0.51);
    EXPECT_EQ(pixel(1, 2)[channel], pixel(0, 0)[channel]);
  }
  EXPECT_GT(pixel(0, 0)[0], 0x80) << "beige lightens the midnight backdrop";
  // The half-transparent backdrop: the same colour over its own alpha, premultiplied again.
  const SRGBComponents halfNavy{0x0B / 128.0, 0x11 / 128.0, 0x25 / 128.0};
  const SRGBComponents& halfEntry = table.entryForLightness(OKLCh::fromSRGB(halfNavy).l);
  for (int channel = 0; channel < 3; ++channel) {
    EXPECT_NEAR(pixel(0, 2)[channel], halfEntry[channel] * 128, 0.51);
  }
  EXPECT_EQ(pixel(0, 2)[3], 0x80);
  // White, amber, the hole and the padding.
  const std::size_t unchanged[] = {4,        5,        6,        7,        12,       13,          kRow,
                                   kRow + 1, kRow + 2, kRow + 3, kRow + 4, kRow + 7, 2 * kRow - 1};
  for (const std::size_t at : unchanged) {
    EXPECT_EQ(bytes[at], original[at]) << "byte " << at;
  }
}

}  // namespace
}  // namespace quorrel
