#include "Quorrel/appicon/DockIconRecolor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace quorrel {
namespace {

// Below this source lightness the backdrop is shadow, darkening from the tint down to black.
constexpr double kShadowLightness = 0.32;
// How far above the shadow the highlights climb from the tint towards white.
constexpr double kHighlightReach = 0.6;

// Clamped into 0 to 1, then eased, so that each edge of a weight fades in rather than cuts.
double dockIconSmoothStep(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return x * x * (3 - 2 * x);
}

double tintTableComponent(std::uint32_t rgb, int shift) { return ((rgb >> shift) & 0xFF) / 255.0; }

std::uint8_t premultipliedByte(double component, double alpha) {
  return static_cast<std::uint8_t>(std::clamp(std::round(component * alpha), 0.0, 255.0));
}

// Each byte's linear value, as an opaque pixel's channel: most pixels are opaque, and decoding
// by table spares three powers per pixel.
using DockIconLinearBytes = std::array<double, 256>;

DockIconLinearBytes dockIconLinearBytes() {
  DockIconLinearBytes linear{};
  for (std::size_t byte = 0; byte < linear.size(); ++byte) {
    linear[byte] = srgbToLinear(static_cast<double>(byte) / 255);
  }
  return linear;
}

// One pixel's new bytes, or false when it is not backdrop.
bool recolorDockIconPixel(const std::uint8_t* in, std::uint8_t* out, const DockIconTintTable& table,
                          const DockIconLinearBytes& linearBytes) {
  const double alpha = in[3];
  SRGBComponents colour{};
  SRGBComponents linear{};
  for (int channel = 0; channel < 3; ++channel) {
    colour[channel] = std::min(in[channel] / alpha, 1.0);
    linear[channel] = in[3] == 0xFF ? linearBytes[in[channel]] : srgbToLinear(colour[channel]);
  }
  const OKLCh lab = OKLCh::fromLinearSRGB(linear[0], linear[1], linear[2]);
  const double weight = dockIconBackdropWeight(lab);
  if (!(weight > 0)) {
    return false;
  }
  const SRGBComponents& entry = table.entryForLightness(lab.l);
  for (int channel = 0; channel < 3; ++channel) {
    out[channel] = premultipliedByte(colour[channel] + weight * (entry[channel] - colour[channel]), alpha);
  }
  out[3] = in[3];
  return true;
}

}  // namespace

std::optional<DockIconTint> dockIconTint(DockIconBackground background) {
  switch (background) {
    case DockIconBackground::midnight: return std::nullopt;
    case DockIconBackground::black: return DockIconTint{0x1D1E20, 1.0};
    case DockIconBackground::darkGray: return DockIconTint{0x45484D, 0.85};
    case DockIconBackground::plum: return DockIconTint{0x4E4258, 0.9};
    case DockIconBackground::taupe: return DockIconTint{0x948A80, 0.6};
    case DockIconBackground::beige: return DockIconTint{0xE2D4BC, 0.45};
    case DockIconBackground::lightBlue: return DockIconTint{0xC3DAE8, 0.45};
    case DockIconBackground::white: return DockIconTint{0xF4F5F3, 0.4};
  }
  return std::nullopt;
}

DockIconTintTable::DockIconTintTable(DockIconTint tint) {
  const OKLCh target = OKLCh::fromSRGB(tintTableComponent(tint.rgb, 16), tintTableComponent(tint.rgb, 8),
                                       tintTableComponent(tint.rgb, 0));
  for (std::size_t index = 0; index < kSize; ++index) {
    const double source = static_cast<double>(index) / (kSize - 1);
    const double lightness =
        source <= kShadowLightness
            ? target.l * std::pow(source / kShadowLightness, tint.shadowExponent)
            : std::min(target.l + (1 - target.l) * kHighlightReach * (source - kShadowLightness) / (1 - kShadowLightness),
                       1.0);
    // Chroma fades with lightness below the tint's own, so the shadows go to a neutral black.
    const double chromaScale = std::min(lightness / std::max(target.l, 0.01), 1.0);
    entries_[index] = OKLCh{lightness, chromaScale * target.c, target.h}.sRGBComponents();
  }
}

const SRGBComponents& DockIconTintTable::entryForLightness(double lightness) const {
  const double clamped = std::min(std::max(lightness, 0.0), 1.0);
  return entries_[static_cast<std::size_t>(std::lround(clamped * (kSize - 1)))];
}

double dockIconBackdropWeight(const OKLCh& colour) {
  const double blue = dockIconSmoothStep((colour.h - 214) / 14) * (1 - dockIconSmoothStep((colour.h - 285) / 15));
  const double darkNeutral =
      (1 - dockIconSmoothStep((colour.l - 0.2) / 0.07)) * (1 - dockIconSmoothStep((colour.c - 0.05) / 0.025));
  const double warm = (1 - dockIconSmoothStep((colour.h - 100) / 15)) * dockIconSmoothStep((colour.c - 0.012) / 0.008);
  const double first = std::max(blue, darkNeutral * (1 - warm));
  const double deep = (1 - dockIconSmoothStep((colour.l - 0.3) / 0.06)) *
                      (1 - dockIconSmoothStep((colour.c - 0.06) / 0.025)) * dockIconSmoothStep((colour.h - 200) / 10) *
                      (1 - dockIconSmoothStep((colour.h - 285) / 15));
  return std::max(first, deep);
}

void recolorDockIconPixels(PremultipliedRGBAPixels pixels, const DockIconTintTable& table) {
  const DockIconLinearBytes linearBytes = dockIconLinearBytes();
  // Artwork is mostly runs of one colour: the last pixel's answer serves its repeats.
  std::uint8_t lastIn[4] = {0, 0, 0, 0};
  std::uint8_t lastOut[4] = {0, 0, 0, 0};
  bool lastChanged = false;
  for (int y = 0; y < pixels.height; ++y) {
    std::uint8_t* row = pixels.bytes.data() + static_cast<std::size_t>(y) * pixels.bytesPerRow;
    for (int x = 0; x < pixels.width; ++x) {
      std::uint8_t* pixel = row + static_cast<std::size_t>(x) * 4;
      if (pixel[3] == 0) {
        continue;
      }
      if (std::memcmp(pixel, lastIn, 4) != 0) {
        std::memcpy(lastIn, pixel, 4);
        lastChanged = recolorDockIconPixel(pixel, lastOut, table, linearBytes);
      }
      if (lastChanged) {
        std::memcpy(pixel, lastOut, 4);
      }
    }
  }
}

}  // namespace quorrel
