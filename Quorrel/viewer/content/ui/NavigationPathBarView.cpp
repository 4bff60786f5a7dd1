/*
 * Shows a grip strip above a row of history buttons and a scrolling trail of crumbs, and turns
 * clicks and shortcuts into NavigationPathBar::perform calls on the shared model. What is on
 * screen comes from refresh, which asks NavigationPathBar::content for a new snapshot, updates the
 * history buttons in place and rebuilds the trail only when the crumbs differ. That snapshot stays
 * in content_, where the next comparison and the home shortcut read it. The helper widgets paint
 * themselves and position their children by hand in resizeEvent.
 */
#include "Quorrel/viewer/content/ui/NavigationPathBarView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QFile>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "Quorrel/viewer/window/ui/BottomFileBrowserSplitDividerGrip.h"
#include "Quorrel/viewer/window/ui/ViewerWindowColors.h"

namespace quorrel {
namespace {

QString pathBarText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

// Names are bytes; the clipboard gets them as the file system spells them.
QString pathBarFileName(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

// Takes the system's fixed-pitch family but the base font's point size, so crumbs keep the size of
// the text around them.
QFont pathBarMonospaced(const QFont& base) {
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPointSizeF(base.pointSizeF());
  return font;
}

// One crumb: an ancestor in the accent colour that opens its folder, or the current folder in
// the text colour that selects itself; a rounded rectangle that brightens while hovered.
class BreadcrumbButton final : public QAbstractButton {
 public:
  BreadcrumbButton(BreadcrumbCrumb crumb, QWidget* parent) : QAbstractButton(parent), crumb_(std::move(crumb)) {
    setObjectName(crumb_.isCurrent() ? QStringLiteral("viewer.navigation-path-bar.current")
                                     : QStringLiteral("viewer.navigation-path-bar.crumb"));
    setText(pathBarText(crumb_.segment.label));
    setToolTip(pathBarText(crumb_.help));
    setAccessibleName(pathBarText(crumb_.accessibilityLabel));
    setAccessibleDescription(pathBarText(crumb_.accessibilityHint));
    setFont(pathBarMonospaced(font()));
    // Makes Qt repaint the button when the pointer enters or leaves; paintEvent reads underMouse,
    // so without this the hover look could stay stale.
    setAttribute(Qt::WA_Hover);
    setCursor(Qt::PointingHandCursor);
    // Tab reaches the crumb, but clicking it does not take the keyboard focus from where it was.
    setFocusPolicy(Qt::TabFocus);
  }

  const BreadcrumbCrumb& crumb() const { return crumb_; }

  // Must add up the same margins, symbol sizes and gaps that paintEvent steps through, or the text
  // or arrow gets clipped. The current crumb needs 11 + 5 for its symbol; an ancestor needs 12 +
  // 5, then 5 + 10 for the trailing arrow. With a label 100 wide that makes 132 and 148.
  QSize sizeHint() const override {
    const int symbols = crumb_.isCurrent() ? 11 + 5 : 12 + 5 + 5 + 10;
    return {8 + symbols + fontMetrics().horizontalAdvance(text()) + 8, fontMetrics().height() + 8};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool hovering = underMouse();
    const QColor tone = crumb_.isCurrent() ? ViewerWindowColors::secondaryForeground(palette())
                                           : palette().color(QPalette::Highlight);
    QColor fill = tone;
    // Only ancestors react to the pointer, with the fill going from 0.10 to 0.18 and the outline
    // from 0.42 to 0.70; the current crumb keeps the same opacities throughout.
    fill.setAlphaF(crumb_.isCurrent() ? 0.10F : (hovering ? 0.18F : 0.10F));
    QColor stroke = tone;
    stroke.setAlphaF(crumb_.isCurrent() ? 0.22F : (hovering ? 0.70F : 0.42F));
    QPainterPath shape;
    // A pen of width 1 is centred on its path, so the half-pixel inset keeps the whole outline
    // inside the widget.
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, fill);
    painter.setPen(QPen(stroke, 1));
    painter.drawPath(shape);

    // An ancestor uses one accent colour for symbol, text and arrow. The current crumb splits
    // them: its text takes the window's text colour while its symbol stays in the secondary tone.
    const QColor ink = crumb_.isCurrent() ? palette().color(QPalette::WindowText) : tone;
    const int middle = height() / 2;
    int x = 8;
    const int symbolSide = crumb_.isCurrent() ? 11 : 12;
    SymbolIcons::tinted(crumb_.symbol, crumb_.isCurrent() ? tone : ink)
        .paint(&painter, QRect(x, middle - symbolSide / 2, symbolSide, symbolSide));
    x += symbolSide + 5;
    painter.setPen(ink);
    // Measured as in sizeHint, so the arrow lands 5 past the end of the text and inside the
    // trailing margin.
    const int textWidth = fontMetrics().horizontalAdvance(text());
    painter.drawText(QRect(x, 0, textWidth, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    if (!crumb_.isCurrent()) {
      x += textWidth + 5;
      SymbolIcons::tinted("arrow.up.forward", ink).paint(&painter, QRect(x, middle - 5, 10, 10));
    }
  }

  void contextMenuEvent(QContextMenuEvent* event) override {
    QMenu menu(this);
    QAction* copy = menu.addAction(SymbolIcons::icon("doc.on.doc"), QStringLiteral("Copy Path"));
    // Copies the segment's path, not the label the crumb shows.
    connect(copy, &QAction::triggered, this, [path = crumb_.segment.path] { copyBreadcrumbPath(path); });
    menu.exec(event->globalPos());
  }

 private:
  BreadcrumbCrumb crumb_;
};

// The trailing 24 points of the trail fade into the bar; clicks pass through.
class TrailFade final : public QWidget {
 public:
  explicit TrailFade(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedWidth(24);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QLinearGradient gradient(0, 0, width(), 0);
    // Starts from the window colour at zero alpha, so only the opacity changes across the strip.
    // The colour has to be the one the bar fills its background with, or the fade would show as a
    // patch.
    QColor clear = palette().color(QPalette::Window);
    clear.setAlpha(0);
    gradient.setColorAt(0, clear);
    gradient.setColorAt(1, palette().color(QPalette::Window));
    painter.fillRect(rect(), gradient);
  }
};

// The grip's handle glyph, drawn over the strip without taking its clicks.
class GripHandle final : public QWidget {
 public:
  explicit GripHandle(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(46, 12);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::WindowText);
    // The product is 0.066, a barely visible capsule behind the glyph.
    fill.setAlphaF(0.55F * 0.12F);
    QPainterPath capsule;
    // A radius of half the height, 6 for the fixed height of 12, rounds the ends completely.
    capsule.addRoundedRect(QRectF(rect()), height() / 2.0, height() / 2.0);
    painter.fillPath(capsule, fill);
    SymbolIcons::tinted("line.3.horizontal", ViewerWindowColors::secondaryForeground(palette()))
        .paint(&painter, QRect(width() / 2 - 5, 1, 10, 10));
  }
};

// The 14-point strip of the grip, on a faint tint, with the handle centred over it.
class GripStrip final : public QWidget {
 public:
  GripStrip(BottomFileBrowserSplitDividerGrip* grip, QWidget* parent) : QWidget(parent), grip_(grip) {
    setFixedHeight(14);
    // The strip adopts the grip as its child, so it places the grip and deletes it along with
    // itself. The handle is created afterwards and therefore stacks above it.
    grip_->setParent(this);
    handle_ = new GripHandle(this);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    QColor tint = palette().color(QPalette::WindowText);
    tint.setAlphaF(0.25F * 0.12F);
    painter.fillRect(rect(), tint);
  }
  // There is no layout here, so both children are placed on each resize. The grip covers the whole
  // strip and can be caught anywhere along it; in a strip 400 wide the handle sits at x 177, y 1.
  void resizeEvent(QResizeEvent*) override {
    grip_->setGeometry(rect());
    handle_->move((width() - handle_->width()) / 2, (height() - handle_->height()) / 2);
    handle_->raise();
  }

 private:
  BottomFileBrowserSplitDividerGrip* grip_;
  GripHandle* handle_;
};

// The trail's frame: the scrolling crumbs, with the fade laid over their trailing edge.
class TrailFrame final : public QWidget {
 public:
  explicit TrailFrame(QWidget* parent) : QWidget(parent) {
    scroller_ = new QScrollArea(this);
    fade_ = new TrailFade(this);
  }
  QScrollArea* scroller() const { return scroller_; }
  QSize sizeHint() const override { return minimumSizeHint(); }
  // A minimum width of 0 lets a long trail scroll instead of forcing the window wider. The height
  // follows the crumbs and is 0 until the scroller has been given its widget.
  QSize minimumSizeHint() const override { return {0, scroller_->widget() ? scroller_->widget()->sizeHint().height() : 0}; }

 protected:
  void resizeEvent(QResizeEvent*) override {
    scroller_->setGeometry(rect());
    // Pinned to the visible right edge rather than to the trail's content, so the fade stays put
    // while the crumbs scroll beneath it.
    fade_->setGeometry(width() - fade_->width(), 0, fade_->width(), height());
    fade_->raise();
  }

 private:
  QScrollArea* scroller_;
  TrailFade* fade_;
};

}  // namespace

void copyBreadcrumbPath(const std::string& path) {
  QApplication::clipboard()->clear();
  QApplication::clipboard()->setText(pathBarFileName(path));
}

NavigationPathBarView::NavigationPathBarView(std::shared_ptr<ViewerViewModel> model, std::string rootLabel,
                                             QWidget* parent)
    : QWidget(parent), model_(std::move(model)), rootLabel_(std::move(rootLabel)) {
  setObjectName(QStringLiteral("viewer.navigation-path-bar"));
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::Window);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(makeGripStrip());

  auto* rowWidget = new QWidget(this);
  auto* row = new QHBoxLayout(rowWidget);
  row->setContentsMargins(12, 7, 12, 7);
  row->setSpacing(10);
  auto* historyRow = new QHBoxLayout;
  historyRow->setSpacing(6);
  for (std::size_t index = 0; index < history_.size(); ++index) {
    auto* button = new QToolButton(rowWidget);
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The loop index doubles as the Action value, so history_, the Action enumerators and the
    // history entries in Content must all keep the same order.
    const auto action = static_cast<NavigationHistoryButton::Action>(index);
    connect(button, &QToolButton::clicked, this, [this, action] { NavigationPathBar::perform(action, *model_); });
    history_[index] = button;
    historyRow->addWidget(button);
  }
  row->addLayout(historyRow);
  auto* divider = new QFrame(rowWidget);
  divider->setFrameShape(QFrame::VLine);
  divider->setForegroundRole(QPalette::Mid);
  divider->setFixedHeight(26);
  row->addWidget(divider);

  auto* trailArea = new TrailFrame(rowWidget);
  trailScroller_ = trailArea->scroller();
  trailScroller_->setFrameShape(QFrame::NoFrame);
  trailScroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  trailScroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the trail grow to fill a wide viewport, while a trail longer than the viewport keeps its
  // own width and scrolls.
  trailScroller_->setWidgetResizable(true);
  trailScroller_->viewport()->setAutoFillBackground(false);
  trail_ = new QWidget(trailScroller_);
  // The layout is installed before setWidget is called, as QScrollArea requires; a layout added
  // later would leave the trail unsized.
  trailRow_ = new QHBoxLayout(trail_);
  trailRow_->setContentsMargins(0, 0, 0, 0);
  trailRow_->setSpacing(6);
  trailScroller_->setWidget(trail_);
  row->addWidget(trailArea, 1);
  column->addWidget(rowWidget);

  // The history keys, and the root crumb's, which works only while that crumb is there.
  for (std::size_t index = 0; index < history_.size(); ++index) {
    const auto action = static_cast<NavigationHistoryButton::Action>(index);
    // A throwaway snapshot that does not consult the model; only its shortcut strings are read.
    // The keys are bound once here and refresh does not change them.
    const NavigationPathBar::Content shape = NavigationPathBar::content("/", "/", "", false, false, "");
    auto* shortcut = new QShortcut(QKeySequence(pathBarText(shape.history[index].shortcut)), this);
    shortcuts_.push_back(shortcut);
    connect(shortcut, &QShortcut::activated, this, [this, action] {
      // The shortcut obeys the enabled state that refresh gives the matching button, so key and
      // click are available under the same condition.
      if (history_[static_cast<std::size_t>(action)]->isEnabled()) {
        NavigationPathBar::perform(action, *model_);
      }
    });
  }
  auto* home = new QShortcut(QKeySequence(pathBarText(NavigationPathBar::homeShortcut)), this);
  shortcuts_.push_back(home);
  connect(home, &QShortcut::activated, this, [this] {
    // With a single crumb there is no ancestor to go to, and before the first refresh the list may
    // be empty, where front() would be undefined.
    if (content_.crumbs.size() > 1) {
      NavigationPathBar::perform(content_.crumbs.front(), *model_);
    }
  });
}

// Covers the history keys and the home key; the buttons and crumbs still answer clicks. When two
// enabled shortcuts in a window share a key, Qt reports the press as ambiguous and emits activated
// for neither, so an owner with the same keys elsewhere needs one set switched off.
void NavigationPathBarView::setOwnShortcutsEnabled(bool enabled) {
  for (QShortcut* shortcut : shortcuts_) {
    shortcut->setEnabled(enabled);
  }
}

QWidget* NavigationPathBarView::makeGripStrip() {
  // Created without a parent because GripStrip's constructor adopts it; grip_ only refers to it
  // from then on.
  grip_ = new BottomFileBrowserSplitDividerGrip;
  return new GripStrip(grip_, this);
}

void NavigationPathBarView::refresh(const std::string& displayedPath) {
  NavigationPathBar::Content next = NavigationPathBar::content(*model_, displayedPath, rootLabel_);
  for (std::size_t index = 0; index < history_.size(); ++index) {
    const NavigationHistoryButton& control = next.history[index];
    QToolButton* button = history_[index];
    button->setText(pathBarText(control.title));
    button->setIcon(SymbolIcons::icon(control.symbol));
    button->setEnabled(control.enabled);
    button->setToolTip(pathBarText(control.help));
    button->setAccessibleName(pathBarText(control.title));
    button->setAccessibleDescription(pathBarText(control.accessibilityHint));
  }
  // Has to be compared before the move below overwrites the old snapshot. Skipping an unchanged
  // trail keeps the existing crumb widgets, and with them their hover state, keyboard focus and
  // scroll position.
  const bool trailChanged = next.crumbs != content_.crumbs;
  content_ = std::move(next);
  if (trailChanged) {
    rebuildTrail();
  }
}

void NavigationPathBarView::rebuildTrail() {
  // takeAt hands over only the layout item, and the widget would live on as a child of trail_, so
  // each is deleted. The trailing stretch has no widget, and deleting its null pointer does
  // nothing.
  while (QLayoutItem* item = trailRow_->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  const QColor secondary = ViewerWindowColors::secondaryForeground(palette());
  for (const BreadcrumbCrumb& crumb : content_.crumbs) {
    auto* button = new BreadcrumbButton(crumb, trail_);
    // The crumb is captured by value, because content_ is replaced on each refresh and a reference
    // into it would dangle.
    connect(button, &QAbstractButton::clicked, this, [this, crumb] { NavigationPathBar::perform(crumb, *model_); });
    trailRow_->addWidget(button);
    // A chevron follows each crumb except a current one, so three crumbs ending in the current
    // folder get two chevrons.
    if (!crumb.isCurrent()) {
      auto* separator = new QLabel(trail_);
      // Rendered for the screen's pixel ratio: at a ratio of 2 the 10-point glyph gets 20 by 20
      // pixels and stays sharp.
      separator->setPixmap(SymbolIcons::tinted("chevron.right", secondary).pixmap(QSize(10, 10), devicePixelRatioF()));
      separator->setFixedWidth(10);
      separator->setAccessibleName(QString());
      trailRow_->addWidget(separator);
    }
  }
  // Takes up the spare width, so a short trail stays packed at the leading edge instead of
  // spreading its crumbs out.
  trailRow_->addStretch(1);
}

// Returns the crumbs in display order. The pointers are valid only until the trail is next
// rebuilt, which deletes those widgets.
std::vector<QWidget*> NavigationPathBarView::crumbWidgets() const {
  std::vector<QWidget*> crumbs;
  for (int index = 0; index < trailRow_->count(); ++index) {
    // Separators are QLabels and the stretch yields a null widget, so the cast rejects both.
    // BreadcrumbButton declares no Q_OBJECT, which rules out qobject_cast.
    if (auto* button = dynamic_cast<BreadcrumbButton*>(trailRow_->itemAt(index)->widget())) {
      crumbs.push_back(button);
    }
  }
  return crumbs;
}

}  // namespace quorrel
