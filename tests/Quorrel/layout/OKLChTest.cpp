/*
 * Checks the conversion between sRGB and OKLCh, the reduction of colours that sRGB cannot show,
 * and the transfer functions underneath. Known colours and round trips verify the arithmetic,
 * while NaN, infinite and out-of-range inputs fix what each function falls back to.
 */
#include "Quorrel/layout/OKLCh.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorrel {
namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

TEST(OKLCh, ConvertsWhiteBlackAndOutOfRangeComponents) {
  const OKLCh white = OKLCh::fromSRGB(1, 1, 1);
  EXPECT_NEAR(white.l, 1, 1e-6);
  EXPECT_NEAR(white.c, 0, 1e-6);
  EXPECT_EQ(OKLCh::fromSRGB(0, 0, 0), (OKLCh{0, 0, 0}));
  const OKLCh red = OKLCh::fromSRGB(1, 0, 0);
  // Anything too high, NaN included, is read as full intensity and gives exactly the same red.
  for (double high : {1.7, kInf, kNaN}) {
    EXPECT_EQ(OKLCh::fromSRGB(high, 0, 0), red) << high;
  }
  for (double low : {-0.2, -kInf}) {
    EXPECT_EQ(OKLCh::fromSRGB(1, low, low), red) << low;
  }
  // The published matrices: sRGB red is OKLCh (0.628, 0.2577, 29.23).
  EXPECT_NEAR(red.l, 0.62796, 1e-4);
  EXPECT_NEAR(red.c, 0.25768, 1e-4);
  EXPECT_NEAR(red.h, 29.234, 1e-2);
}

TEST(OKLCh, RoundTripsInGamutColoursAndClipsOthers) {
  for (const OKLCh colour : {OKLCh{0.65, 0.19, 29}, OKLCh{0.42, 0.21, 264}, OKLCh{0.9, 0.05, 338}, OKLCh{0.5, 0.1, 150}}) {
    ASSERT_TRUE(colour.isInSRGBGamut());
    const OKLCh back = OKLCh::fromSRGB(colour.sRGBComponents());
    EXPECT_NEAR(back.l, colour.l, 1e-4);
    EXPECT_NEAR(back.c, colour.c, 1e-4);
    // Hue is in degrees, hence a wider tolerance than for lightness and chroma.
    EXPECT_NEAR(back.h, colour.h, 0.05);
  }
  const OKLCh vivid{0.7, 0.4, 150};
  EXPECT_FALSE(vivid.isInSRGBGamut());
  for (double component : vivid.sRGBComponents()) {
    EXPECT_GE(component, 0);
    EXPECT_LE(component, 1);
  }
  const OKLCh mapped = vivid.gamutMapped();
  // Exact comparison is intended: mapping lowers chroma alone, here from 0.4 to about 0.193, and
  // passes lightness and hue through untouched.
  EXPECT_EQ(mapped.l, 0.7);
  EXPECT_EQ(mapped.h, 150);
  EXPECT_NEAR(mapped.c, 0.1931, 0.0005);
  EXPECT_TRUE(mapped.isInSRGBGamut());
  // Lightness outside the gamut even without chroma: chroma 0, lightness kept.
  EXPECT_EQ((OKLCh{1.2, 0.1, 40}.gamutMapped()), (OKLCh{1.2, 0, 40}));
}

TEST(OKLCh, TransferFunctionsReadBadInputSafely) {
  EXPECT_EQ(srgbToLinear(kNaN), 0);
  EXPECT_EQ(srgbToLinear(-kInf), 0);
  // Infinity gives 0 here, whereas a finite 3 is clamped to 1.
  EXPECT_EQ(srgbToLinear(kInf), 0);
  EXPECT_EQ(srgbToLinear(-0.5), 0);
  EXPECT_EQ(srgbToLinear(3), 1);
  EXPECT_NEAR(srgbToLinear(0.5), 0.21404, 1e-5);
  // The fallback for NaN depends on the function: 1 here, but 0 in srgbToLinear and clampUnitRGB.
  EXPECT_DOUBLE_EQ(linearToSRGB(kNaN), 1);
  EXPECT_EQ(linearToSRGB(-1), 0);
  EXPECT_NEAR(linearToSRGB(srgbToLinear(0.3)), 0.3, 1e-12);
  EXPECT_EQ(clampUnitRGB({kNaN, 2, -1}), (SRGBComponents{0, 1, 0}));
}

}  // namespace
}  // namespace quorrel
