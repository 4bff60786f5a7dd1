/*
 * Tests small viewer widgets on an offscreen application by building them directly, finding their
 * child controls by object name or type, clicking them and reading back text, state or rendered
 * pixels. Toast and chip tests drive callbacks and presentations, with a manual clock standing in
 * for elapsed time. The swatch and icon tests paint into images and sample single pixels. The
 * list-key test runs a table of widgets through one function. Each test calls
 * ensureOffscreenApplication first, because Qt widgets need an application object before they are
 * constructed.
 */
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QTableView>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/window/ui/AIModelPatternSwatch.h"
#include "Quorrel/viewer/window/ui/AccessWaitEvidencePopover.h"
#include "Quorrel/viewer/window/ui/AccessWaitStatusChip.h"
#include "Quorrel/viewer/window/ui/ActionToast.h"
#include "Quorrel/viewer/window/ui/ResponderTakesListKeys.h"
#include "platform/dispatch/ManualClock.h"
#include "tests/Quorrel/OffscreenApplication.h"

namespace quorrel {
namespace {

using namespace std::chrono_literals;

// The search is recursive and matches QPushButton only. The toast's dismiss control is a
// QToolButton, which is a separate class, so a toast offering nothing but dismissal yields an
// empty list.
QStringList buttonTitles(const QWidget& widget) {
  QStringList titles;
  for (const QPushButton* button : widget.findChildren<QPushButton*>()) {
    titles.append(button->text());
  }
  return titles;
}

TEST(ActionToastWidget, CutsAnErrorToTwoLinesAndShowsOnlyTheButtonsItHasActionsFor) {
  ensureOffscreenApplication();
  // Five lines contain four newlines. After the cut to two lines one newline remains, which is
  // what the count below checks, while the tooltip and the accessible name still carry the whole
  // text.
  ToastContent error = ToastContent::plain("one\ntwo\nthree\nfour\nfive");
  error.isError = true;
  int dismissed = 0;
  // The callbacks are positional: undo, dismiss, then the two behind the file manager and copy
  // buttons. An empty one means that the toast has no such action.
  ActionToast toast(error, {{}, [&] { ++dismissed; }, {}, {}});
  const auto* message = toast.findChild<QLabel*>(QStringLiteral("viewer.toast.message"));
  EXPECT_EQ(message->text().count(QLatin1Char('\n')), 1) << message->text().toStdString();
  EXPECT_TRUE(message->text().endsWith(QChar(0x2026)));
  EXPECT_EQ(message->toolTip(), QStringLiteral("one\ntwo\nthree\nfour\nfive"));
  EXPECT_EQ(message->accessibleName(), QStringLiteral("Error: one\ntwo\nthree\nfour\nfive"));
  toast.findChild<QToolButton*>(QStringLiteral("viewer.toast.dismiss"))->click();
  EXPECT_EQ(dismissed, 1);

  ToastContent undoable = ToastContent::plain("Moved");
  undoable.undoLabel = "Undo Move";
  // The temporary toast lives until the end of the full expression, and the titles are returned as
  // copied strings, so nothing refers to the destroyed widget.
  EXPECT_TRUE(buttonTitles(ActionToast(undoable, {{}, [] {}, {}, {}})).isEmpty()) << "a label without an action";
  int undone = 0;
  ActionToast withUndo(undoable, {[&] { ++undone; }, [] {}, {}, {}});
  withUndo.findChild<QPushButton*>(QStringLiteral("viewer.toast.undo"))->click();
  EXPECT_EQ(undone, 1);

  ToastContent recovered = ToastContent::plain("one\ntwo\nthree");
  recovered.recoveryLocation = "/trash/files/x";
  ActionToast bare(recovered, {{}, [] {}, {}, {}});
  EXPECT_TRUE(buttonTitles(bare).isEmpty());
  EXPECT_EQ(bare.findChild<QLabel*>(QStringLiteral("viewer.toast.message"))->text(), QStringLiteral("one\ntwo\nthree"))
      << "no line limit with a recovery location";
  // The same content now has its last two callbacks filled, and both buttons appear. A location
  // alone, as in the toast before, is not enough to show them.
  ActionToast both(recovered, {{}, [] {}, [] {}, [] {}});
  EXPECT_EQ(buttonTitles(both), (QStringList{QStringLiteral("Show in File Manager"), QStringLiteral("Copy Location")}));
  EXPECT_EQ(both.findChild<QPushButton*>(QStringLiteral("viewer.toast.reveal"))->toolTip(),
            QStringLiteral("/trash/files/x"));
}

TEST(AccessWaitStatusChipWidget, OpensTheEvidenceForAFailureAndForgetsItOnlyInThisWindow) {
  ensureOffscreenApplication();
  ManualClock clock;
  QWidget window1;
  QWidget window2;
  auto* chip1 = new AccessWaitStatusChip(clock, &window1);
  auto* chip2 = new AccessWaitStatusChip(clock, &window2);
  EXPECT_EQ(chip1->sizeHint().width(), 0) << "nothing to show takes no space";
  const AccessWaitPresentation failure{AccessWaitPresentation::State::failed, AccessWaitKind::reauthorize, 3};
  chip1->setPresentation(failure);
  chip2->setPresentation(failure);
  auto* button = chip1->findChild<QPushButton*>(QStringLiteral("viewer.access-wait.status"));
  EXPECT_EQ(button->accessibleName(), QStringLiteral("Access not saved. Waiting to renew folder or volume access."));
  window1.show();
  button->click();
  // This check is fatal because the lines below dereference the popover.
  ASSERT_NE(chip1->popover(), nullptr);
  EXPECT_TRUE(chip1->chip().showDetail);
  // Clicking the first push button inside the popover closes it and hides this chip. The second
  // chip got an equal presentation on the same clock and must still show the failure, so the
  // forgetting is held per chip.
  chip1->popover()->findChild<QPushButton*>()->click();
  EXPECT_EQ(chip1->popover(), nullptr);
  EXPECT_EQ(chip1->appearance(), AccessWaitChip::Appearance::hidden);
  EXPECT_FALSE(chip1->chip().showDetail);
  EXPECT_EQ(chip2->appearance(), AccessWaitChip::Appearance::failure);

  // The cancellation is stamped with the manual clock's present time, so advancing that clock by 4
  // s is enough to make it expire without any real waiting.
  chip1->setPresentation(
      AccessWaitPresentation{AccessWaitPresentation::State::cancelled, AccessWaitKind::authorize, 0, clock.now()});
  EXPECT_EQ(chip1->appearance(), AccessWaitChip::Appearance::cancellation);
  clock.advance(4s);
  EXPECT_EQ(chip1->appearance(), AccessWaitChip::Appearance::hidden);
}

TEST(AIModelPatternSwatchWidget, DrawsEightStripesInsideItsRoundedTileAndNothingWhenEmpty) {
  ensureOffscreenApplication();
  // For a tile 34 wide and 18 high the starts run from minus the height in steps of 7: -18, -11
  // and so on up to 31. The next would be 38, past the right edge, which leaves eight.
  EXPECT_EQ(AIModelPatternSwatch::stripeStarts(34, 18), (std::vector<double>{-18, -11, -4, 3, 10, 17, 24, 31}));
  AIModelPatternSwatch swatch;
  swatch.setFixedSize(34, 18);
  QImage image(34, 18, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  // DrawChildren is passed without DrawWindowBackground. With the default flags Qt would also fill
  // the widget's background, and the corner pixel would no longer be transparent.
  swatch.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
  EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "the rounded corner stays clear";
  EXPECT_GT(qAlpha(image.pixel(17, 9)), 0) << "the tile is filled";
  int darkest = 255;
  for (int x = 0; x < 34; ++x) {
    // This is the grey level of the premultiplied pixel laid over white: a clear pixel counts as
    // 255 and an opaque black one as 0. Transparency therefore can't be mistaken for a dark
    // stripe.
    darkest = std::min(darkest, qGray(image.pixel(x, 9)) + 255 - qAlpha(image.pixel(x, 9)));
  }
  EXPECT_LT(darkest, 200) << "stripes cross the middle row";

  AIModelPatternSwatch empty;
  empty.setFixedSize(0, 0);
  QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
  none.fill(Qt::transparent);
  empty.render(&none);
  EXPECT_EQ(none.pixel(0, 0), 0u);
}

TEST(ResponderTakesListKeys, ListsTakeTheKeysControlsKeepThemPlainWidgetsOnlyWhenTheyCount) {
  ensureOffscreenApplication();
  QWidget window;
  auto* content = new QWidget(&window);
  auto* table = new QTableView(content);
  auto* list = new QListView(content);
  auto* field = new QLineEdit(content);
  auto* text = new QTextEdit(content);
  auto* spin = new QSpinBox(content);
  auto* button = new QPushButton(content);
  auto* scroll = new QScrollArea(content);
  auto* insideScroll = new QWidget;
  // The widget was created without a parent; setWidget hands it to the scroll area, which owns it
  // from then on and makes it a descendant of the content.
  scroll->setWidget(insideScroll);
  auto* plain = new QWidget(content);
  auto* outside = new QWidget(&window);
  struct Case {
    const char* what;
    const QObject* responder;
    bool withFlag;
    bool withoutFlag;
  };
  // The two flags are the answers expected when the function's last argument is true and false.
  // The window lies outside the content, yet it counts like the content itself, whereas a sibling
  // of the content does not.
  const Case cases[] = {
      {"nothing", nullptr, false, false},
      {"a table", table, true, true},
      {"a list", list, true, true},
      {"a text field", field, false, false},
      {"a text edit", text, false, false},
      {"a spin box", spin, false, false},
      {"a button", button, false, false},
      {"a plain widget in a scroll area", insideScroll, false, false},
      {"a plain widget in the content", plain, true, false},
      {"the content itself", content, true, false},
      {"a plain widget outside the content", outside, false, false},
      {"the window", &window, true, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(responderTakesListKeys(c.responder, content, true), c.withFlag) << c.what;
    EXPECT_EQ(responderTakesListKeys(c.responder, content, false), c.withoutFlag) << c.what;
  }
  EXPECT_FALSE(responderTakesListKeys(plain, nullptr, true)) << "a plain widget without a content";
}

TEST(SymbolIcons, MapsKnownSymbolsToTheThemeWithADrawnFallback) {
  ensureOffscreenApplication();
  EXPECT_EQ(SymbolIcons::themeName("exclamationmark.triangle.fill"), "dialog-warning");
  EXPECT_TRUE(SymbolIcons::icon("nonexistent.symbol").isNull());
  // A 16 by 16 icon at a pixel ratio of 2.0 gives a 32 by 32 image. The sample point below is in
  // those device pixels: near the left edge, at mid-height.
  const QImage drawn = SymbolIcons::tinted("checkmark.circle.fill", Qt::green).pixmap(QSize(16, 16), 2.0).toImage();
  EXPECT_EQ(drawn.size(), QSize(32, 32));
  EXPECT_EQ(QColor(drawn.pixel(4, 16)).green(), 255) << "filled in the tint";
}

TEST(SymbolIcons, DrawsTheInspectorAndPathChainSymbolsWithoutAnIconTheme) {
  ensureOffscreenApplication();
  for (const std::string_view name : {"finder", "arrow.up.forward.app", "chevron.down", "chevron.right"}) {
    const QImage drawn = SymbolIcons::tinted(name, Qt::black).pixmap(QSize(16, 16), 1.0).toImage();
    // Both loops stop at the first pixel more than half opaque, so faint antialiasing alone does
    // not count as a drawn symbol.
    bool inked = false;
    for (int y = 0; y < drawn.height() && !inked; ++y) {
      for (int x = 0; x < drawn.width() && !inked; ++x) {
        inked = qAlpha(drawn.pixel(x, y)) > 128;
      }
    }
    EXPECT_TRUE(inked) << name;
  }
}

}  // namespace
}  // namespace quorrel
