/*
 * Loads the icon artwork of a folder, recolours it for a chosen background and keeps the results
 * by background, size and folder. Full-size icons and square previews start from the same
 * AppIcon.png, held in artwork_, and finished renders go into cache_. A background with a tint
 * passes through recolor, which changes its own copy of the pixels; one without a tint keeps the
 * plain image.
 */
#include "Quorrel/appicon/render/DockIconRenderer.h"

#include <QColorSpace>
#include <QtGlobal>
#include <QPainter>

#include <span>

#include "Quorrel/appicon/DockIconRecolor.h"
#include "Quorrel/preferences/PreferenceSession.h"
#include "Quorrel/preferences/SettingsStore.h"

// Outside any namespace, as the resource's initialiser is declared there.
static void initializeBundledAppIcon() { Q_INIT_RESOURCE(AppIcon); }

namespace quorrel {
namespace {

// The one artwork that can be recoloured: the icon's layers flattened over the midnight backdrop.
std::optional<QImage> loadRecolorableArtwork(const QString& artworkFolder) {
  // Registration comes before the read: a ":/" path into a resource linked from a static library
  // finds nothing until then.
  initializeBundledAppIcon();
  QImage artwork(artworkFolder + QStringLiteral("/AppIcon.png"));
  return artwork.isNull() ? std::nullopt : std::optional(artwork);
}

}  // namespace

std::optional<QImage> loadAppIconImage(const QString& artworkFolder) {
  initializeBundledAppIcon();
  for (const char* extension : {"png", "icns"}) {
    QImage image(artworkFolder + QStringLiteral("/AppIcon.") + QLatin1String(extension));
    if (!image.isNull()) {
      return image;
    }
  }
  return std::nullopt;
}

const std::optional<QImage>& DockIconRenderer::recolorableArtwork(const QString& artworkFolder) {
  const auto found = artwork_.find(artworkFolder);
  if (found != artwork_.end()) {
    return found->second;
  }
  // A failed load is stored too, so a folder without a readable AppIcon.png is not tried again.
  // Map entries stay put when others are added, so the returned reference outlives later calls.
  return artwork_.emplace(artworkFolder, loadRecolorableArtwork(artworkFolder)).first->second;
}

// The artwork drawn into a square of `side` pixels; none without artwork.
std::optional<QImage> DockIconRenderer::scaledArtwork(int side, const QString& artworkFolder) {
  const auto& artwork = recolorableArtwork(artworkFolder);
  if (!artwork || side <= 0) {
    return std::nullopt;
  }
  QImage preview(side, side, QImage::Format_RGBA8888_Premultiplied);
  if (preview.isNull()) {
    return std::nullopt;
  }
  preview.setColorSpace(QColorSpace::SRgb);
  // A new QImage holds undefined pixels, and the artwork is blended over them, so they must be
  // cleared first.
  preview.fill(Qt::transparent);
  {
    // The inner block ends the painter before the image is handed on.
    QPainter painter(&preview);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(QRect(0, 0, side, side), *artwork);
  }
  return preview;
}

DockIconBackground DockIconRenderer::currentBackground() {
  return SettingsStore::dockIconBackground(*PreferenceSession::defaults());
}

std::optional<QImage> DockIconRenderer::dockIcon(DockIconBackground background, const QString& artworkFolder) {
  // Full-size icons have no side in their key, so they share cache_ with previews without
  // clashing: {midnight, none, folder} is not {midnight, 64, folder}.
  const CacheKey key{background, std::nullopt, artworkFolder};
  if (const auto cached = cache_.find(key); cached != cache_.end()) {
    return cached->second;
  }
  // The PNG is the artwork loadAppIconImage reads first, so it stands for the plain icon too.
  const auto& artwork = recolorableArtwork(artworkFolder);
  const auto plain = artwork ? artwork : loadAppIconImage(artworkFolder);
  if (!plain) {
    return std::nullopt;
  }
  QImage icon = *plain;
  if (const auto tint = dockIconTint(background)) {
    // Only the PNG is recoloured. An icon that came from the icns stays plain on every background,
    // and is kept that way under this key.
    if (auto recolored = artwork ? recolor(*artwork, tint->rgb, tint->shadowExponent) : std::nullopt) {
      icon = std::move(*recolored);
    }
  }
  cache_.emplace(key, icon);
  return icon;
}

std::optional<QImage> DockIconRenderer::previewImage(DockIconBackground background, int side,
                                                     const QString& artworkFolder) {
  const CacheKey key{background, side, artworkFolder};
  if (const auto cached = cache_.find(key); cached != cache_.end()) {
    return cached->second;
  }
  // The call below recurses once for a tinted background and relies on midnight having no tint, or
  // it would not end. A first tinted preview of side 64 stores two entries, midnight at 64 and its
  // own; the next tint at 64 only recolours.
  const auto tint = dockIconTint(background);
  // Every recoloured preview starts from the plain one, so the large artwork is read and scaled
  // once per size rather than once per background.
  const auto plain = tint ? previewImage(DockIconBackground::midnight, side, artworkFolder)
                          : scaledArtwork(side, artworkFolder);
  if (!plain) {
    return std::nullopt;
  }
  QImage preview = *plain;
  if (tint) {
    if (auto recolored = recolor(preview, tint->rgb, tint->shadowExponent)) {
      preview = std::move(*recolored);
    }
  }
  cache_.emplace(key, preview);
  return preview;
}

std::optional<QImage> DockIconRenderer::recolor(const QImage& image, std::uint32_t tintRGB, double shadowExponent) {
  if (image.isNull()) {
    return std::nullopt;
  }
  QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
  if (pixels.colorSpace().isValid() && pixels.colorSpace() != QColorSpace(QColorSpace::SRgb)) {
    pixels.convertToColorSpace(QColorSpace::SRgb);
  }
  if (pixels.isNull()) {
    return std::nullopt;
  }
  const DockIconTintTable table(DockIconTint{tintRGB, shadowExponent});
  // The first bits() call detaches the pixels, so the caller's image, often one held in cache_, is
  // left unchanged. At four bytes a pixel, 100 by 50 pixels give 400 bytes per line and a span of
  // 20000.
  recolorDockIconPixels({std::span(pixels.bits(), static_cast<std::size_t>(pixels.sizeInBytes())), pixels.width(),
                         pixels.height(), static_cast<std::size_t>(pixels.bytesPerLine())},
                        table);
  return pixels;
}

}  // namespace quorrel
