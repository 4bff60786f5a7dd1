#include "Quorrel/symbols/render/SymbolIcons.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/search/InvestigationQuickFilter.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

// A filled symbol drawn in the light text colour of a dark palette, over that palette's window
// colour: the glyph inside must show the background, not a fixed white that the disc swallows.
TEST(SymbolIconsTest, AFilledSymbolsGlyphReadsInTheDarkPalettesTextColour) {
  ensureOffscreenApplication();
  const QColor text(236, 236, 236);
  const QColor window(40, 40, 44);
  for (const std::string_view symbol : {"checkmark.circle.fill", "info.circle.fill", "exclamationmark.circle.fill",
                                        "questionmark.circle.fill", "pause.circle.fill"}) {
    QImage canvas(64, 64, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(window);
    {
      QPainter painter(&canvas);
      SymbolIcons::tinted(symbol, text).paint(&painter, canvas.rect());
    }
    int disc = 0;
    int background = 0;
    // Inside the disc (a circle of the central half) some pixels take the disc's colour and some,
    // the glyph's, the background's.
    for (int y = 20; y < 44; ++y) {
      for (int x = 20; x < 44; ++x) {
        const QColor pixel = canvas.pixelColor(x, y);
        disc += pixel.lightness() > 200 ? 1 : 0;
        background += pixel.lightness() < 80 ? 1 : 0;
      }
    }
    EXPECT_GT(disc, 50) << symbol;
    EXPECT_GT(background, 10) << symbol << ": the glyph vanished into the disc";
  }
}

int inkedPixels(std::string_view symbol) {
  QImage canvas(32, 32, QImage::Format_ARGB32_Premultiplied);
  canvas.fill(Qt::transparent);
  {
    QPainter painter(&canvas);
    SymbolIcons::tinted(symbol, Qt::black).paint(&painter, canvas.rect());
  }
  int inked = 0;
  for (int y = 0; y < canvas.height(); ++y) {
    for (int x = 0; x < canvas.width(); ++x) {
      inked += canvas.pixelColor(x, y).alpha() > 128 ? 1 : 0;
    }
  }
  return inked;
}

// The coverage report's and the Unreadable Items window's symbols are ours to draw: a fresh
// desktop theme has none of them, and a blank would leave a hole where the symbol belongs.
TEST(SymbolIconsTest, TheCoverageSymbolsAreDrawnWithoutATheme) {
  ensureOffscreenApplication();
  for (const std::string_view symbol : {"externaldrive.connected.to.line.below", "lock.trianglebadge.exclamationmark",
                                        "doc.text.magnifyingglass", "list.bullet.rectangle", "macwindow"}) {
    EXPECT_GT(inkedPixels(symbol), 20) << symbol;
  }
}

// Without a desktop icon theme a symbol we do not draw shows as an empty space: every quick
// filter tile, saved-filter row and result row would lose its mark.
TEST(SymbolIconsTest, SearchAndFileKindSymbolsDrawWithoutAnIconTheme) {
  ensureOffscreenApplication();
  std::vector<std::string> symbols{"bookmark.fill", "bookmark.badge.plus", "ellipsis.circle", "pencil",
                                   "doc.fill",      "folder.fill",         "link",            "arrow.up.arrow.down",
                                   "checkmark",     "exclamationmark.magnifyingglass"};
  for (const InvestigationQuickFilter& preset : InvestigationQuickFilter::catalog()) {
    symbols.push_back(preset.symbolName);
  }
  for (const std::string& symbol : symbols) {
    EXPECT_GT(inkedPixels(symbol), 20) << symbol;
  }
}

// The Verified Duplicates window's badges, facts and labels keep their marks on a desktop without
// an icon theme.
TEST(SymbolIconsTest, TheDuplicatesWindowsSymbolsDrawWithoutAnIconTheme) {
  ensureOffscreenApplication();
  for (const std::string_view symbol :
       {"doc.on.doc.fill", "circle.dashed", "checkmark.seal", "lock", "arrow.triangle.branch", "scope", "plus.circle",
        "xmark.circle.fill", "checkmark.circle", "exclamationmark.triangle.fill", "questionmark.circle", "link"}) {
    EXPECT_GT(inkedPixels(symbol), 20) << symbol;
  }
}

// The visualisations' symbols: the Growth caption's change, the Growth panels' and banner's, the
// heat map's and Largest Files' empty states and the sunburst's badge. A fresh desktop theme has
// none of them.
TEST(SymbolIconsTest, TheVisualisationSymbolsDrawWithoutAnIconTheme) {
  ensureOffscreenApplication();
  for (const std::string_view symbol :
       {"plus.circle.fill", "minus.circle.fill", "arrow.up.circle.fill", "arrow.down.circle.fill", "equal.circle.fill",
        "questionmark.circle", "flag.checkered", "chart.line.uptrend.xyaxis",
        "exclamationmark.arrow.triangle.2.circlepath", "exclamationmark.triangle.fill", "xmark",
        "line.3.horizontal.decrease.circle", "line.3.horizontal.decrease.circle.fill", "square.grid.3x3", "doc",
        "magnifyingglass.circle.fill"}) {
    EXPECT_GT(inkedPixels(symbol), 20) << symbol;
  }
}

// The storage window's symbols: evidence levels, the withheld chart, the restore-point card, the
// inspector's notes and its delete button.
TEST(SymbolIconsTest, TheStorageWindowsSymbolsDrawWithoutAnIconTheme) {
  ensureOffscreenApplication();
  for (const std::string_view symbol :
       {"chart.bar.xaxis", "info.circle", "info.circle.fill", "xmark.octagon.fill", "questionmark.circle.fill",
        "lock.shield", "scope", "hourglass", "checkmark.circle.fill", "exclamationmark.triangle", "trash",
        "gearshape", "arrow.clockwise", "chevron.right", "macwindow"}) {
    EXPECT_GT(inkedPixels(symbol), 20) << symbol;
  }
}

}  // namespace
}  // namespace quorrel
