// The colours of FileKindPalette: category colours, procedural colours and the jitter.
#include "Quorrel/layout/FileKindPalette.h"

#include <algorithm>
#include <string>

#include "Quorrel/layout/CurrentCustomColorTheme.h"
#include "Quorrel/layout/StableStringHash.h"
#include "Quorrel/layout/ThemePaletteTable.h"

namespace quorrel {
namespace {

// A fraction 0 to 1 from 16 bits of a hash.
double fractionOf(std::uint64_t sixteenBits) { return static_cast<double>(sixteenBits & 0xFFFF) / 65535.0; }

// -0.5 to 0.5 from 8 bits of a hash.
double offsetOf(std::uint64_t eightBits) { return static_cast<double>(eightBits & 0xFF) / 255.0 - 0.5; }

double unitClamped(double x) { return std::max(std::min(x, 1.0), 0.0); }

constexpr std::size_t kFirstUnjitteredCategory = static_cast<std::size_t>(FileKindCategory::other);

constexpr std::int64_t kPaletteTopFolderSlots = 12;
// Consecutive slots step this many twelfths across the band; coprime with twelve, so the twelve
// slots take twelve different places and neighbours sit far apart even in a narrow band.
constexpr std::int64_t kPaletteTopFolderSlotStride = 5;

// Where slot `slot` sits across its theme's band, 0 to 1: the middle of one of twelve equal parts.
double topFolderSlotFraction(std::int64_t slot) {
  const std::int64_t place = (((slot % kPaletteTopFolderSlots) + kPaletteTopFolderSlots) % kPaletteTopFolderSlots) *
                             kPaletteTopFolderSlotStride % kPaletteTopFolderSlots;
  return (static_cast<double>(place) + 0.5) / static_cast<double>(kPaletteTopFolderSlots);
}

}  // namespace

OKLCh FileKindPalette::oklch(FileKindCategory category, ColorTheme theme) {
  if (theme == ColorTheme::custom) {
    return currentCustomColorTheme().categoryOKLCh(category);
  }
  return ThemePaletteTable::colour(theme, category);
}

ProceduralBand FileKindPalette::proceduralBand(ColorTheme theme) {
  if (theme == ColorTheme::custom) {
    return customProceduralBand(currentCustomColorTheme());
  }
  return ThemePaletteTable::band(theme);
}

ProceduralBand FileKindPalette::customProceduralBand(const CustomColorTheme& palette) {
  const OKLCh other = palette.categoryOKLCh(FileKindCategory::other);
  const OKLCh directory = palette.categoryOKLCh(FileKindCategory::directory);
  return {other.h, 90, std::clamp(other.c, 0.02, 0.14), std::clamp(directory.c, 0.04, 0.16)};
}

OKLCh FileKindPalette::proceduralColor(std::string_view key, ColorMode mode, ColorTheme theme) {
  if (theme == ColorTheme::custom) {
    return currentCustomColorTheme().categoryOKLCh(FileKindCategory::directory);
  }
  const ProceduralBand band = ThemePaletteTable::band(theme);
  const double hue = band.hue(fractionOf(stableStringHash(key) >> 16));
  return {mode == ColorMode::dark ? 0.6 : 0.5, band.strokeChroma, hue};
}

OKLCh FileKindPalette::topFolderSlotColor(std::int64_t slot, ColorTheme theme) {
  if (theme == ColorTheme::custom) {
    return currentCustomColorTheme().slotOKLCh(slot);
  }
  // Evenly spread rather than hashed: the hashes of twelve keys that differ in one digit share
  // their upper bits, and the slots would all take nearly one hue. Dark lightness whatever the
  // appearance, like the other procedural colours of a folder.
  const ProceduralBand band = ThemePaletteTable::band(theme);
  return {0.6, band.strokeChroma, band.hue(topFolderSlotFraction(slot))};
}

OKLCh FileKindPalette::otherKindColor(std::string_view extension, ColorMode mode, ColorTheme theme) {
  return otherKindColorOfHash(stableStringHash(extension.empty() ? "_unknown" : extension), mode, theme);
}

OKLCh FileKindPalette::otherKindColorOfHash(std::uint64_t extensionHash, ColorMode mode, ColorTheme theme) {
  if (theme == ColorTheme::custom) {
    return currentCustomColorTheme().categoryOKLCh(FileKindCategory::other);
  }
  const ProceduralBand band = ThemePaletteTable::band(theme);
  return {mode == ColorMode::dark ? 0.55 : 0.78, band.otherChroma, band.hue(fractionOf(extensionHash))};
}

double FileKindPalette::jitterStrength(ColorTheme theme) { return ThemePaletteTable::jitterStrength(theme); }

OKLCh FileKindPalette::jitteredColor(std::string_view name, std::string_view path, NodeKind kind, ColorMode mode,
                                     ColorTheme theme) {
  const FileKindCategory category = FileKindPalette::category(name, kind, path);
  const std::string extension = category == FileKindCategory::other ? fileExtension(name) : std::string();
  return jitteredColor(category, static_cast<std::uint16_t>(stableStringHash(path) & 0xFFFF),
                       static_cast<std::uint16_t>(stableStringHash(extension.empty() ? "_unknown" : extension) & 0xFFFF),
                       mode, theme);
}

OKLCh FileKindPalette::jitteredColor(FileKindCategory category, std::uint16_t pathJitter, std::uint16_t extensionHue,
                                     ColorMode mode, ColorTheme theme) {
  const double strength = jitterStrength(theme);
  const double lightnessOffset = offsetOf(pathJitter);
  const double chromaOffset = offsetOf(pathJitter >> 8);
  if (static_cast<std::size_t>(category) < kFirstUnjitteredCategory) {
    const OKLCh base = oklch(category, theme);
    const double lightness = unitClamped(base.l + lightnessOffset * 0.2 * strength);
    const double chroma = std::max(base.c + chromaOffset * 0.08 * strength, 0.0);
    return OKLCh{lightness, chroma, base.h}.gamutMapped();
  }
  if (category != FileKindCategory::other) {
    return oklch(category, theme);  // directories and symbolic links
  }
  const OKLCh base = otherKindColorOfHash(extensionHue, mode, theme);
  return OKLCh{unitClamped(base.l + lightnessOffset * 0.1 * strength), base.c, base.h}.gamutMapped();
}

}  // namespace quorrel
