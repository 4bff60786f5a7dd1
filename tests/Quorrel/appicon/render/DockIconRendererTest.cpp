/*
 * Renders dock icons from a small two-colour artwork file and checks single pixels on either side
 * of it. One side stands for the backdrop, which must take the chosen background, and the other
 * for the mark, which must keep its colour. Further tests cover previews, the reuse of earlier
 * renders, absent or damaged artwork and the built-in picture. The last fixture is separate and
 * checks how the stored setting becomes a background.
 */
#include "Quorrel/appicon/render/DockIconRenderer.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QFile>

#include "Quorrel/OffscreenApplication.h"
#include "Quorrel/preferences/SettingKeys.h"
#include "Quorrel/preferences/SettingsTestSupport.h"
#include "platform/fs/TemporaryDirectory.h"

namespace quorrel {
namespace {

// QRgb is laid out as 0xAARRGGBB, so the leading FF makes both colours fully opaque.
constexpr QRgb kMidnight = 0xFF16214A;
constexpr QRgb kAmber = 0xFFF4B23E;

// An artwork folder holding a 16 x 16 AppIcon.png: midnight backdrop left, an amber tile right.
class DockIconRendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ensureOffscreenApplication();
    QImage artwork(16, 16, QImage::Format_ARGB32);
    artwork.fill(kMidnight);
    // Columns 8 to 15 become amber in every row. Samples at x = 2 therefore land on the backdrop
    // and samples at x = 12 on the mark.
    for (int y = 0; y < 16; ++y) {
      for (int x = 8; x < 16; ++x) {
        artwork.setPixel(x, y, kAmber);
      }
    }
    ASSERT_TRUE(artwork.save(folder + "/AppIcon.png"));
  }

  // The directory must stay declared before folder, whose initializer reads its path; members are
  // initialized in declaration order.
  testing::TemporaryDirectory directory;
  QString folder = QString::fromStdString(directory.path());
  DockIconRenderer renderer;
};

// Each colour channel may differ by up to the tolerance, but alpha must match exactly. With the
// default of 3, a red of 0x16 (22) accepts 19 to 25.
bool isNear(QRgb actual, QRgb expected, int tolerance = 3) {
  return std::abs(qRed(actual) - qRed(expected)) <= tolerance &&
         std::abs(qGreen(actual) - qGreen(expected)) <= tolerance &&
         std::abs(qBlue(actual) - qBlue(expected)) <= tolerance && qAlpha(actual) == qAlpha(expected);
}

TEST_F(DockIconRendererTest, RecoloursTheBackdropAndKeepsTheMark) {
  const auto midnight = renderer.dockIcon(DockIconBackground::midnight, folder);
  ASSERT_TRUE(midnight);
  EXPECT_TRUE(isNear(midnight->pixel(2, 2), kMidnight));
  EXPECT_EQ(midnight->pixel(12, 2), kAmber) << "midnight is the artwork itself";

  for (const DockIconBackground background : {DockIconBackground::white, DockIconBackground::black}) {
    const auto icon = renderer.dockIcon(background, folder);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->size(), QSize(16, 16));
    // The wider tolerance makes this check stricter, since it is negated: the backdrop must have
    // moved by more than 12 in some channel, not merely by rounding.
    EXPECT_FALSE(isNear(icon->pixel(2, 2), kMidnight, 12)) << rawValue(background);
    EXPECT_TRUE(isNear(icon->pixel(12, 2), kAmber)) << rawValue(background);
  }
  EXPECT_GT(qGray(renderer.dockIcon(DockIconBackground::white, folder)->pixel(2, 2)), 150);
  EXPECT_LT(qGray(renderer.dockIcon(DockIconBackground::black, folder)->pixel(2, 2)), 40);
}

TEST_F(DockIconRendererTest, PreviewsAreSquaresOfTheAskedSide) {
  const auto preview = renderer.previewImage(DockIconBackground::beige, 64, folder);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->size(), QSize(64, 64));
  // At side 64 each artwork pixel covers 4 x 4 preview pixels, so x = 4 falls in artwork column 1,
  // on the backdrop, and x = 60 in column 15, on the mark.
  EXPECT_GT(qGray(preview->pixel(4, 32)), 150);
  EXPECT_TRUE(isNear(preview->pixel(60, 32), kAmber));
  const auto plain = renderer.previewImage(DockIconBackground::midnight, 32, folder);
  ASSERT_TRUE(plain);
  EXPECT_TRUE(isNear(plain->pixel(4, 16), kMidnight));
  EXPECT_EQ(renderer.previewImage(DockIconBackground::beige, 128, folder)->size(), QSize(128, 128));
  // Equal cache keys mean the same image data, not just equal pixels. The 128 render in between
  // must not have pushed out the 64 one.
  EXPECT_EQ(renderer.previewImage(DockIconBackground::beige, 64, folder)->cacheKey(), preview->cacheKey());
  EXPECT_FALSE(renderer.previewImage(DockIconBackground::beige, 0, folder));
}

TEST_F(DockIconRendererTest, KeepsRendersUntilTheArtworkFolderChanges) {
  const auto first = renderer.dockIcon(DockIconBackground::plum, folder);
  const auto firstPreview = renderer.previewImage(DockIconBackground::plum, 24, folder);
  // With the file gone, a matching cache key below can only come from a render that was kept.
  ASSERT_TRUE(QFile::remove(folder + "/AppIcon.png"));
  ASSERT_TRUE(first && firstPreview);
  EXPECT_EQ(renderer.dockIcon(DockIconBackground::plum, folder)->cacheKey(), first->cacheKey());
  EXPECT_EQ(renderer.previewImage(DockIconBackground::plum, 24, folder)->cacheKey(), firstPreview->cacheKey());
  // Another folder path must not be answered with the render kept for the first one.
  EXPECT_FALSE(renderer.dockIcon(DockIconBackground::plum, folder + "/../moved"));
}

TEST_F(DockIconRendererTest, MissingOrDamagedArtworkGivesNothingOrThePlainIcon) {
  testing::TemporaryDirectory empty;
  const QString emptyFolder = QString::fromStdString(empty.path());
  EXPECT_FALSE(loadAppIconImage(emptyFolder));
  EXPECT_FALSE(renderer.dockIcon(DockIconBackground::white, emptyFolder));
  EXPECT_FALSE(renderer.previewImage(DockIconBackground::white, 32, emptyFolder));

  QFile damaged(emptyFolder + "/AppIcon.png");
  ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
  damaged.write("not a picture");
  damaged.close();
  // Midnight shows the artwork unaltered, yet even that needs a picture that can be decoded.
  EXPECT_FALSE(renderer.dockIcon(DockIconBackground::midnight, emptyFolder));

  // Without a recolourable png the plain icon of another form stands in for every background.
  ASSERT_TRUE(QFile::remove(emptyFolder + "/AppIcon.png"));
  // This puts png data under another extension, and the checks below run only if the loader
  // accepts it. White is then requested, but the backdrop must still be midnight.
  ASSERT_TRUE(QFile::copy(folder + "/AppIcon.png", emptyFolder + "/AppIcon.icns"));
  if (loadAppIconImage(emptyFolder)) {
    const auto icon = renderer.dockIcon(DockIconBackground::white, emptyFolder);
    ASSERT_TRUE(icon);
    EXPECT_TRUE(isNear(icon->pixel(2, 2), kMidnight));
  }
}

TEST_F(DockIconRendererTest, TheBuiltInArtworkIsAMidnightSquareOfTheFullSize) {
  const auto artwork = loadAppIconImage(kBundledAppIconFolder);
  ASSERT_TRUE(artwork);
  EXPECT_EQ(artwork->size(), QSize(1024, 1024));
  EXPECT_EQ(qAlpha(artwork->pixel(20, 20)), 0) << "the corners are transparent";
  const auto white = renderer.dockIcon(DockIconBackground::white, kBundledAppIconFolder);
  ASSERT_TRUE(white);
  EXPECT_GT(qGray(white->pixel(160, 512)), 180) << "the backdrop turns white";
  EXPECT_TRUE(isNear(white->pixel(400, 512), artwork->pixel(400, 512))) << "the mark stays";
}

class DockIconBackgroundSettingTest : public testing::PreferenceSessionTest {};

TEST_F(DockIconBackgroundSettingTest, ReadsTheSessionsSettingAndFallsBackToMidnight) {
  PreferenceSession::configureAtLaunch(false, standard);
  EXPECT_EQ(DockIconRenderer::currentBackground(), DockIconBackground::midnight);
  standard->set(settings::dockIconBackground.key, std::string("lightBlue"));
  EXPECT_EQ(DockIconRenderer::currentBackground(), DockIconBackground::lightBlue);
  // The capital letter matters: a name that is not recognized gives midnight, and the earlier
  // light blue must not linger.
  standard->set(settings::dockIconBackground.key, std::string("Black"));
  EXPECT_EQ(DockIconRenderer::currentBackground(), DockIconBackground::midnight);
}

}  // namespace
}  // namespace quorrel
