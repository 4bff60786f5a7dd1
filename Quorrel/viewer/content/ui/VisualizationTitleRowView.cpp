/*
 * Lays out a header row and fills it from one title value. The constructor builds the widgets once
 * and takes the two chips in as children; `setTitle` then only changes texts, symbol and
 * visibility. The comparing indicator and the completeness chip take turns, by the title's
 * `showsComparing`.
 */
#include "Quorrel/viewer/content/ui/VisualizationTitleRowView.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QProgressBar>
#include <QVBoxLayout>

#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/ElidedLabel.h"

namespace quorrel {
namespace {

QWidget* titleRowComparing(QWidget* parent) {
  auto* comparing = new QWidget(parent);
  comparing->setObjectName(QStringLiteral("viewer.growth-comparing"));
  comparing->setAccessibleName(QStringLiteral("Comparing with starting scan"));
  comparing->setFixedHeight(22);
  auto* row = new QHBoxLayout(comparing);
  row->setContentsMargins(8, 0, 8, 0);
  row->setSpacing(5);
  auto* spinner = new QProgressBar(comparing);
  // An empty range, 0 to 0, makes the bar a busy indicator without a percentage.
  spinner->setRange(0, 0);
  spinner->setTextVisible(false);
  spinner->setFixedSize(16, 8);
  row->addWidget(spinner);
  auto* text = new QLabel(QStringLiteral("Comparing\u2026"), comparing);
  QFont font = QFontDatabase::systemFont(QFontDatabase::SmallestReadableFont);
  font.setWeight(QFont::DemiBold);
  text->setFont(font);
  text->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(text);
  return comparing;
}

}  // namespace

VisualizationTitleRowView::VisualizationTitleRowView(QWidget* accessChip, QWidget* chip, QWidget* parent)
    : QWidget(parent),
      symbol_(new QLabel(this)),
      title_(new QLabel(this)),
      subtitle_(new ElidedLabel(Qt::ElideMiddle, this)),
      comparing_(titleRowComparing(this)),
      chip_(chip) {
  setObjectName(QStringLiteral("viewer.visualization-header"));
  setMinimumHeight(44);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 4, 12, 4);
  row->setSpacing(7);
  symbol_->setForegroundRole(QPalette::PlaceholderText);
  row->addWidget(symbol_);
  auto* texts = new QWidget(this);
  texts->setObjectName(QStringLiteral("viewer.visualization-title"));
  auto* column = new QVBoxLayout(texts);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(1);
  QFont headline = title_->font();
  headline.setWeight(QFont::DemiBold);
  title_->setFont(headline);
  // A label guesses its format by default; plain text shows a title that contains markup as it is
  // written.
  title_->setTextFormat(Qt::PlainText);
  column->addWidget(title_);
  QFont caption = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  // Two points below the title, but at least 7: a 10 point title gives 8, an 8 point title gives 7
  // rather than 6. A font sized in pixels reports -1 and also ends at 7.
  caption.setPointSizeF(std::max(7.0, title_->font().pointSizeF() - 2));
  subtitle_->setFont(caption);
  subtitle_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(subtitle_);
  // Ignoring the width hint lets the texts shrink below their natural width, so a long title
  // cannot widen the window; the stretch of 1 gives them the space left over.
  texts->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  row->addWidget(texts, 1);
  // Unlike `chip`, this one is not kept in a field: once it is in the row, `setTitle` leaves its
  // visibility alone.
  if (accessChip != nullptr) {
    accessChip->setParent(this);
    row->addWidget(accessChip);
  }
  row->addWidget(comparing_);
  if (chip_ != nullptr) {
    chip_->setParent(this);
    chip_->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    row->addWidget(chip_);
  }
}

void VisualizationTitleRowView::setTitle(const VisualizationTitle& title) {
  // `shown_` is empty at first and so differs from every title: the first call always goes
  // through.
  if (shown_ == title) {
    return;
  }
  shown_ = title;
  const QIcon icon = SymbolIcons::icon(title.symbolName);
  symbol_->setPixmap(icon.isNull() ? QPixmap() : icon.pixmap(18, 18));
  // A hidden label takes no room in the row, so the texts move left when there is no icon.
  symbol_->setVisible(!icon.isNull());
  title_->setText(QString::fromStdString(title.title));
  // Found by the object name the constructor gave it, so the two strings must stay equal; a lookup
  // that matches nothing returns null.
  findChild<QWidget*>(QStringLiteral("viewer.visualization-title"))
      ->setAccessibleName(QString::fromStdString(title.accessibilityLabel + ", " + title.subtitle));
  setToolTip(QString::fromStdString(title.help));
  comparing_->setVisible(title.showsComparing);
  if (chip_ != nullptr) {
    chip_->setVisible(!title.showsComparing);
  }
  subtitle_->setWholeText(QString::fromStdString(title.subtitle));
}

}  // namespace quorrel
