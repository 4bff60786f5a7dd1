// Draws the app's icon artwork: AppIcon.png (1024 x 1024, on the midnight backdrop that the
// taskbar-icon renderer recolours) and the smaller hicolor sizes the desktop entry installs.
// Run once when the artwork changes; its output is committed under Quorrel/app/resources.
//
//   app-icon-art OUTPUT_FOLDER

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kArtworkSide = 1024;
constexpr int kInstalledSides[] = {16, 32, 48, 64, 128, 256, 512};

// Only blue and near-black areas are backdrop to the recolouring, so every tile of the mark
// keeps a warm, green or light colour.
void drawMark(QPainter& painter) {
  QPainterPath backdrop;
  backdrop.addRoundedRect(QRectF(100, 100, 824, 824), 190, 190);
  QLinearGradient night(0, 100, 0, 924);
  night.setColorAt(0, QColor(0x22, 0x35, 0x68));
  night.setColorAt(1, QColor(0x0B, 0x14, 0x30));
  painter.fillPath(backdrop, night);

  const auto tile = [&painter](QRectF rect, QColor colour) {
    QPainterPath path;
    path.addRoundedRect(rect, 26, 26);
    painter.fillPath(path, colour);
  };
  tile(QRectF(250, 250, 300, 524), QColor(0xF4, 0xB2, 0x3E));
  tile(QRectF(566, 250, 208, 236), QColor(0xEE, 0x6C, 0x4D));
  tile(QRectF(566, 502, 208, 122), QColor(0x63, 0xD5, 0xA4));
  tile(QRectF(566, 640, 208, 134), QColor(0xF3, 0xEF, 0xE6));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: app-icon-art OUTPUT_FOLDER\n", stderr);
    return 2;
  }
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QGuiApplication application(argc, argv);
  const QDir out(QString::fromLocal8Bit(argv[1]));

  QImage artwork(kArtworkSide, kArtworkSide, QImage::Format_ARGB32_Premultiplied);
  artwork.fill(Qt::transparent);
  {
    QPainter painter(&artwork);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMark(painter);
  }
  bool saved = artwork.save(out.filePath(QStringLiteral("AppIcon.png")));
  for (const int side : kInstalledSides) {
    const QString folder = QStringLiteral("hicolor/%1x%1/apps").arg(side);
    saved = out.mkpath(folder) && saved;
    const QImage scaled = artwork.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    saved = scaled.save(out.filePath(folder + QStringLiteral("/ca.norrick.Quorrel.png"))) && saved;
  }
  if (!saved) {
    std::fprintf(stderr, "app-icon-art: could not write into %s\n", argv[1]);
    return 1;
  }
  return 0;
}
