/*
 * Builds a preset's tile from child labels laid inside a push button, and paints the detail text
 * by hand. The constructor takes the texts, tooltip and object name from the preset once;
 * setActive() then redoes what depends on the active state: the symbol's colour, the checkmark and
 * the accessible hint. The constructor ends with setActive(false), so a new tile is complete but
 * unmarked. The tile's height comes from the inner layout, because a push button measures its own
 * text and icon, not its child labels.
 */
#include "Quorrel/search/ui/QuickFilterTile.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTextLayout>
#include <QVBoxLayout>

#include "Quorrel/search/QuickFilterSection.h"
#include "Quorrel/search/ui/SearchFilterFormSection.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"

namespace quorrel {
namespace {

constexpr int kTileSymbolWidth = 16;
constexpr int kTileMinimumHeight = 42;

// Text wrapped onto at most two lines, the second cut with "…" when the text goes on.
class TileDetailLabel final : public QWidget {
 public:
  TileDetailLabel(const QString& text, QWidget* parent) : QWidget(parent), text_(text) {
    QFont caption = font();
    caption.setPointSizeF(caption.pointSizeF() * 0.8);
    setFont(caption);
    setForegroundRole(QPalette::PlaceholderText);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // With the width ignored, a long detail asks for no room of its own; the tile's layout sets
    // the width and the wrapping is worked out from it at paint time.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setFixedHeight(fontMetrics().lineSpacing() * 2);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(palette().color(foregroundRole()));
    const QFontMetrics metrics = fontMetrics();
    QTextLayout layout(text_, font());
    layout.beginLayout();
    int y = 0;
    for (int line = 0; line < 2; ++line) {
      QTextLine row = layout.createLine();
      // An invalid line means the text has run out, so a short detail leaves the second row blank
      // and the fixed height unchanged.
      if (!row.isValid()) {
        break;
      }
      row.setLineWidth(width());
      QString shown = text_.mid(row.textStart(), row.textLength());
      // When the second row does not reach the end, the whole remainder is elided instead of the
      // wrapped part. With 60 characters, a first row of 25 and a second of 20, 25 + 20 < 60, so
      // characters 25 to 59 are cut to the width with an ellipsis.
      if (line == 1 && row.textStart() + row.textLength() < text_.size()) {
        shown = metrics.elidedText(text_.mid(row.textStart()), Qt::ElideRight, width());
      }
      painter.drawText(QRect(0, y, width(), metrics.lineSpacing()), Qt::AlignLeft | Qt::AlignVCenter, shown.trimmed());
      y += metrics.lineSpacing();
    }
    layout.endLayout();
  }

 private:
  QString text_;
};

// The theme's symbol recoloured: accent while active, secondary otherwise.
QPixmap tileSymbol(std::string_view name, const QColor& color, qreal scale) {
  QPixmap picture = SymbolIcons::icon(name).pixmap(QSize(kTileSymbolWidth, kTileSymbolWidth), scale);
  // A painter cannot begin on a null pixmap, so an absent symbol is returned as it is.
  if (picture.isNull()) {
    return picture;
  }
  QPainter painter(&picture);
  // SourceIn keeps the symbol's alpha and replaces its colour, so the fill tints the drawn shape
  // and leaves the transparent parts clear.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(picture.rect(), color);
  return picture;
}

}  // namespace

QuickFilterTile::QuickFilterTile(InvestigationQuickFilter preset, QWidget* parent)
    : QPushButton(parent), preset_(std::move(preset)) {
  setObjectName(QStringLiteral("search-filter.quick-filter.") + searchFilterText(rawValue(preset_.id)));
  setToolTip(searchFilterText(QuickFilterSection::help(preset_)));
  setAccessibleName(searchFilterText(QuickFilterSection::accessibleName(preset_)));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(8, 6, 8, 6);
  row->setSpacing(7);
  symbol_ = new QLabel(this);
  symbol_->setFixedWidth(kTileSymbolWidth);
  symbol_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  row->addWidget(symbol_, 0, Qt::AlignTop);
  auto* column = new QVBoxLayout();
  column->setSpacing(2);
  // Cut to the width left beside the checkmark of an active tile, never clipped mid-letter.
  auto* title = new ElidedLabel(Qt::ElideRight, this);
  QFont callout = title->font();
  callout.setWeight(QFont::Medium);
  title->setFont(callout);
  title->setWholeText(searchFilterText(preset_.title));
  column->addWidget(title);
  detail_ = new TileDetailLabel(searchFilterText(preset_.detail), this);
  column->addWidget(detail_);
  row->addLayout(column, 1);
  check_ = new QLabel(this);
  check_->setAlignment(Qt::AlignTop);
  row->addWidget(check_, 0, Qt::AlignTop);
  // Clicks and hovering must reach the button beneath, not stop at the labels.
  for (QLabel* label : std::initializer_list<QLabel*>{symbol_, title, check_}) {
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  setActive(false);
}

void QuickFilterTile::setActive(bool active) {
  active_ = active;
  // The palette colour is baked into the pixmap here, so a later palette change shows after the
  // next call.
  symbol_->setPixmap(tileSymbol(preset_.symbolName, palette().color(active ? QPalette::Highlight : QPalette::PlaceholderText),
                                devicePixelRatioF()));
  check_->setPixmap(active ? SymbolIcons::tinted("checkmark.circle.fill", palette().color(QPalette::Highlight))
                                 .pixmap(kTileSymbolWidth, kTileSymbolWidth)
                           : QPixmap());
  check_->setVisible(active);
  setAccessibleDescription(searchFilterText(QuickFilterSection::accessibleHint(active)));
}

QSize QuickFilterTile::sizeHint() const {
  return {120, std::max(kTileMinimumHeight, layout()->sizeHint().height())};
}

// A width of 10 lets a narrow form squeeze the tile, with title and detail elided, while the
// height stays that of sizeHint().
QSize QuickFilterTile::minimumSizeHint() const { return {10, sizeHint().height()}; }

}  // namespace quorrel
