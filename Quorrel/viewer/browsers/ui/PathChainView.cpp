/*
 * Draws a folder chain as a strip of flat buttons inside a scroll area and reports the clicked
 * folder's path through onJump_. When setSegments gets a different list, it stores it, has the
 * strip rebuilt from it and scrolls to the last entry. form_ decides the layout direction, which
 * scroll bar may show and which bar is moved to reach the end. A handler connected in the
 * constructor repeats that scroll when layout changes a bar's range.
 */
#include "Quorrel/viewer/browsers/ui/PathChainView.h"

#include <QBoxLayout>
#include <QFontDatabase>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScrollBar>
#include <QToolButton>

#include <utility>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/MenuItemText.h"

namespace quorrel {
namespace {

QToolButton* makePathChainButton(const PathChainSegment& segment, bool isCurrent, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setAutoRaise(true);
  button->setCursor(Qt::PointingHandCursor);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(12);
  font.setWeight(isCurrent ? QFont::DemiBold : QFont::Normal);
  button->setFont(font);
  button->setText(menuItemText(segment.label));
  button->setToolTip(QString::fromStdString(pathChainSegmentHelpText(segment, isCurrent)));
  button->setAccessibleName(QString::fromStdString(pathChainSegmentAccessibilityLabel(segment, isCurrent)));
  button->setObjectName(QStringLiteral("viewer.file-tree.path-chain.segment"));
  QPalette palette = button->palette();
  // The accent as links draw it, lightened where the window is dark so it stays readable.
  QColor accent = palette.color(QPalette::Link);
  // Lightness runs from 0 to 255, so 128 splits dark windows from light ones. lighter(190)
  // multiplies the colour's brightness by 1.9, so a value of 100 becomes 190.
  if (palette.color(QPalette::Window).lightness() < 128) {
    accent = accent.lighter(190);
  }
  palette.setColor(QPalette::ButtonText, isCurrent ? palette.color(QPalette::WindowText) : accent);
  button->setPalette(palette);
  return button;
}

QLabel* makePathChainSymbol(std::string_view symbol, int margin, QWidget* parent) {
  constexpr int side = 10;
  auto* label = new QLabel(parent);
  label->setPixmap(SymbolIcons::tinted(symbol, parent->palette().color(QPalette::PlaceholderText)).pixmap(side, side));
  label->setContentsMargins(margin, 0, margin, 0);
  return label;
}

}  // namespace

PathChainView::PathChainView(Form form, std::function<void(const std::string&)> onJump, QWidget* parent)
    : QScrollArea(parent), form_(form), onJump_(std::move(onJump)) {
  setObjectName(form == Form::vertical ? QStringLiteral("viewer.file-tree.path-chain")
                                       : QStringLiteral("viewer.file-tree.compact-path-chain"));
  setFrameShape(QFrame::NoFrame);
  // The strip grows to fill the viewport, which gives the stretch items added in rebuild room to
  // push the buttons to one end.
  setWidgetResizable(true);
  setHorizontalScrollBarPolicy(form == Form::compact ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(form == Form::vertical ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  if (form == Form::compact) {
    setFixedHeight(34);
  }
  // segments_ is still empty here, so this sets an empty strip and gives strip_ and layout_ valid
  // values before the first setSegments call.
  rebuild();
  // The current folder is last: once new buttons are laid out, the range grows and the chain
  // follows it to its end.
  for (QScrollBar* bar : {verticalScrollBar(), horizontalScrollBar()}) {
    QObject::connect(bar, &QScrollBar::rangeChanged, this, [bar](int, int maximum) { bar->setValue(maximum); });
  }
}

void PathChainView::setSegments(std::vector<PathChainSegment> segments, bool animated) {
  // An unchanged chain keeps its buttons and the reader's scroll position.
  if (segments == segments_) {
    return;
  }
  segments_ = std::move(segments);
  rebuild();
  scrollToCurrent(animated);
}

void PathChainView::rebuild() {
  // A fresh strip each time: setWidget deletes the old one with every button and glyph in it.
  strip_ = new QWidget(this);
  if (form_ == Form::vertical) {
    layout_ = new QVBoxLayout(strip_);
    layout_->setContentsMargins(8, 6, 8, 6);
  } else {
    layout_ = new QHBoxLayout(strip_);
    layout_->setContentsMargins(10, 0, 10, 0);
  }
  layout_->setSpacing(0);
  if (form_ == Form::vertical) {
    layout_->addStretch(1);  // a short chain rests at the bottom, beside the list
  }
  for (std::size_t index = 0; index < segments_.size(); ++index) {
    const PathChainSegment& segment = segments_[index];
    const bool isCurrent = index + 1 == segments_.size();
    QToolButton* button = makePathChainButton(segment, isCurrent, strip_);
    // The path is copied into the handler, so a click does not depend on segments_ still holding
    // this entry. With an empty onJump_ the click does nothing.
    QObject::connect(button, &QToolButton::clicked, this, [this, path = segment.path] {
      if (onJump_) {
        onJump_(path);
      }
    });
    if (form_ == Form::vertical) {
      auto* row = new QHBoxLayout;
      // The indent grows by 12 pixels a level: the root at index 0 starts at 0, the folder at
      // index 3 at 36.
      row->setContentsMargins(static_cast<int>(12 * index), 0, 0, 0);
      row->setSpacing(4);
      row->addWidget(makePathChainSymbol("chevron.down", 0, strip_));
      row->addWidget(button);
      row->addStretch(1);
      layout_->addLayout(row);
    } else {
      layout_->addWidget(button);
      // Chevrons stand between folders, so three segments get two of them and a lone root gets
      // none.
      if (!isCurrent) {
        layout_->addWidget(makePathChainSymbol("chevron.right", 6, strip_));
      }
    }
  }
  if (form_ == Form::compact) {
    layout_->addStretch(1);
  }
  setWidget(strip_);
}

void PathChainView::reanchor() { scrollToCurrent(false); }

void PathChainView::scrollToCurrent(bool animated) {
  QScrollBar* bar = form_ == Form::vertical ? verticalScrollBar() : horizontalScrollBar();
  if (!animated) {
    bar->setValue(bar->maximum());
    return;
  }
  // The view is the animation's parent, and the animation deletes itself when it stops, so no
  // pointer to it has to be kept.
  auto* slide = new QPropertyAnimation(bar, "value", this);
  slide->setDuration(120);
  slide->setEasingCurve(QEasingCurve::InOutQuad);
  slide->setEndValue(bar->maximum());
  slide->start(QAbstractAnimation::DeleteWhenStopped);
}

}  // namespace quorrel
