#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <tuple>

#include "Quorrel/preferences/DockIconBackground.h"

namespace quorrel {

// The folder of the artwork built into the app: AppIcon.png, drawn on the midnight backdrop.
inline constexpr const char* kBundledAppIconFolder = ":/quorrel";

// The plain app icon of an artwork folder: its AppIcon.png, else its AppIcon.icns (where an image
// plugin reads that form); none when neither loads.
std::optional<QImage> loadAppIconImage(const QString& artworkFolder);

// The app's icon on each background the user can choose, and the square previews the settings
// picker shows: the shipped artwork with its backdrop recoloured, nothing else touched. Renders
// are kept for the life of the renderer (one per app, on the main thread); a moved artwork
// folder is another key, so it renders afresh.
class DockIconRenderer {
 public:
  // The background the settings of this session choose (midnight when unset or unknown).
  static DockIconBackground currentBackground();

  // The icon at the artwork's own size; the plain icon for midnight, or when the artwork cannot
  // be recoloured; none when there is no artwork at all.
  std::optional<QImage> dockIcon(DockIconBackground background, const QString& artworkFolder);
  // The artwork redrawn into a square of `side` pixels and recoloured; none without artwork.
  std::optional<QImage> previewImage(DockIconBackground background, int side, const QString& artworkFolder);

  // `image` with its backdrop pulled towards `tintRGB` (0xRRGGBB); none when it cannot be drawn.
  static std::optional<QImage> recolor(const QImage& image, std::uint32_t tintRGB, double shadowExponent);

 private:
  // The folder's AppIcon.png, read once: every icon and preview is drawn from it.
  const std::optional<QImage>& recolorableArtwork(const QString& artworkFolder);
  std::optional<QImage> scaledArtwork(int side, const QString& artworkFolder);

  using CacheKey = std::tuple<DockIconBackground, std::optional<int>, QString>;
  std::map<CacheKey, QImage> cache_;
  std::map<QString, std::optional<QImage>> artwork_;
};

}  // namespace quorrel
