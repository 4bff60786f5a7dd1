/*
 * Draws the access modes as checkable cards and writes the chosen one into the shared
 * OnboardingViewModel. A click stores the mode in filesystemAccessMode and calls refresh(), which
 * compares the model's value with each entry of kAccessOptions and marks the cards to match, so
 * the model and not the button decides what looks selected. kAccessOptions and cards_ share their
 * indexes, and the constructor fills cards_ before its first refresh().
 */
#include "Quorrel/guide/ui/FeatureGuideAccessPage.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/guide/FeatureGuideAccessPageText.h"
#include "Quorrel/guide/ui/FeatureGuidePageStyle.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {
namespace {

using Text = FeatureGuideAccessPageText;

struct AccessOption {
  FilesystemAccessMode mode;
  Text title;
  Text detail;
  std::string_view symbolName;
  bool recommended;
  const char* identifier;
};

// The order here is the order on the page. The size must match that of cards_, which the
// constructor and refresh() index alongside it.
constexpr std::array<AccessOption, 2> kAccessOptions{{
    {FilesystemAccessMode::readOnly, Text::readOnlyTitle, Text::readOnlyDetail, "lock.shield.fill", true,
     "feature-guide.access-mode.read-only"},
    {FilesystemAccessMode::cleanupEnabled, Text::cleanupTitle, Text::cleanupDetail, "shippingbox.and.arrow.backward",
     false, "feature-guide.access-mode.cleanup-enabled"},
}};

QLabel* recommendedBadge(QWidget* parent) {
  auto* badge = featureGuideLabel(featureGuideAccessPageText(Text::recommended), FeatureGuideFont::caption, parent);
  // featureGuideLabel() turns wrapping on; the badge has to stay on one line beside the title.
  badge->setWordWrap(false);
  QFont font = badge->font();
  font.setWeight(QFont::DemiBold);
  badge->setFont(font);
  badge->setContentsMargins(7, 2, 7, 2);
  QColor fill = featureGuideAccent(*parent);
  fill.setAlphaF(0.12F);
  // The HexArgb form carries the alpha along with the colour, so the 12 percent tint survives in
  // the style sheet; the default form of name() would drop it and give a solid fill.
  badge->setStyleSheet(QStringLiteral("QLabel { background: %1; border-radius: 8px; }").arg(fill.name(QColor::HexArgb)));
  return badge;
}

// One option drawn as a card: the selection mark, the option's symbol, its title (with the badge
// when recommended) and its detail, which wraps rather than being cut off.
class AccessOptionCard final : public QAbstractButton {
 public:
  AccessOptionCard(const AccessOption& option, QWidget* parent) : QAbstractButton(parent) {
    setCheckable(true);
    setObjectName(QString::fromUtf8(option.identifier));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    const QString title = featureGuideString(featureGuideAccessPageText(option.title));
    const QString detail = featureGuideString(featureGuideAccessPageText(option.detail));
    // paintEvent() does not draw this text, as the visible title is a label of its own. The
    // accessible name joins title and detail so that a screen reader announces both for the one
    // button.
    setText(title);
    setAccessibleName(title + QStringLiteral(". ") + detail);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 14, 14, 14);
    row->setSpacing(14);
    mark_ = new QLabel(this);
    symbol_ = new QLabel(this);
    // Only a view is kept, which holds because the names in kAccessOptions are literals that live
    // as long as the program.
    symbolName_ = option.symbolName;
    row->addWidget(mark_, 0, Qt::AlignTop);
    row->addWidget(symbol_, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(5);
    auto* titleRow = new QHBoxLayout();
    titleRow->setSpacing(8);
    titleRow->addWidget(featureGuideLabel(featureGuideAccessPageText(option.title), FeatureGuideFont::headline, this));
    if (option.recommended) {
      titleRow->addWidget(recommendedBadge(this));
    }
    titleRow->addStretch(1);
    texts->addLayout(titleRow);
    QLabel* detailLabel = featureGuideLabel(featureGuideAccessPageText(option.detail), FeatureGuideFont::callout, this);
    makeFeatureGuideSecondary(*detailLabel);
    texts->addWidget(detailLabel);
    row->addLayout(texts, 1);
    // Needs mark_ and symbol_ to exist already, so it comes after they are created.
    showSelected(false);
  }

  void showSelected(bool selected) {
    setChecked(selected);
    const QColor color = selected ? featureGuideAccent(*this) : palette().color(QPalette::PlaceholderText);
    // Multiplying before dividing keeps the factor of one and a half in integers: a font height of
    // 17 gives 51 / 2 = 25, whereas 3 / 2 on its own would be 1.
    const int side = fontMetrics().height() * 3 / 2;
    mark_->setPixmap(featureGuideSymbolPixmap(selected ? "checkmark.circle.fill" : "circle", side, color));
    // A fixed width keeps symbols of different widths from shifting the texts beside them.
    symbol_->setFixedWidth(28);
    symbol_->setPixmap(featureGuideSymbolPixmap(symbolName_, side, color));
    setAccessibleDescription(selected ? QStringLiteral("Selected") : QStringLiteral("Not selected"));
    update();
  }

 protected:
  // These four answer from the layout the constructor installs, so wrapping is counted: a narrower
  // card asks for more height as its detail takes more lines.
  QSize sizeHint() const override { return layout()->sizeHint(); }
  QSize minimumSizeHint() const override { return layout()->minimumSize(); }
  bool hasHeightForWidth() const override { return layout()->hasHeightForWidth(); }
  int heightForWidth(int width) const override { return layout()->heightForWidth(width); }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // A pen is centred on its path, so the 2 pixel border of a chosen card reaches 1 pixel
    // outwards; the inset of 1 keeps it within the widget.
    const QRectF box = QRectF(rect()).adjusted(1, 1, -1, -1);
    QColor fill = isChecked() ? featureGuideAccent(*this) : palette().color(QPalette::Base);
    QColor border = isChecked() ? featureGuideAccent(*this) : palette().color(QPalette::PlaceholderText);
    if (isChecked()) {
      fill.setAlphaF(0.1F);
    } else {
      border.setAlphaF(0.25F);
    }
    painter.setPen(QPen(border, isChecked() ? 2 : 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(box, 10, 10);
    if (hasFocus()) {
      // Where the keyboard is, inside the border, so that Space can choose the card.
      QStyleOptionFocusRect focus;
      focus.initFrom(this);
      focus.rect = rect().adjusted(4, 4, -4, -4);
      style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
    }
  }

 private:
  QLabel* mark_ = nullptr;
  QLabel* symbol_ = nullptr;
  std::string_view symbolName_;
};

}  // namespace

FeatureGuideAccessPage::FeatureGuideAccessPage(std::shared_ptr<OnboardingViewModel> model,
                                               std::function<void()> openHelp, QWidget* parent)
    : FeatureGuidePage(parent), model_(std::move(model)) {
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 4, 0, 4);
  column->setSpacing(18);
  column->addWidget(featureGuideLabel(featureGuideAccessPageText(Text::question), FeatureGuideFont::title, this));
  QLabel* explanation = featureGuideLabel(featureGuideAccessPageText(Text::explanation), FeatureGuideFont::body, this);
  makeFeatureGuideSecondary(*explanation);
  column->addWidget(explanation);
  for (std::size_t index = 0; index < kAccessOptions.size(); ++index) {
    auto* card = new AccessOptionCard(kAccessOptions[index], this);
    connect(card, &QAbstractButton::clicked, this,
            [this, mode = kAccessOptions[index].mode] {
              model_->filesystemAccessMode = mode;
              // Also when the card was chosen already: a click must not leave it unmarked.
              refresh();
            });
    // Held as a QAbstractButton because the header cannot name a class from this unnamed
    // namespace; refresh() casts it back.
    cards_[index] = card;
    column->addWidget(card);
  }
  auto* helpRow = new QHBoxLayout();
  helpRow->setSpacing(10);
  auto* help = new QToolButton(this);
  help->setObjectName(QStringLiteral("feature-guide.read-only-info"));
  help->setAutoRaise(true);
  help->setIcon(SymbolIcons::icon("info.circle"));
  const QString helpText = featureGuideString(featureGuideAccessPageText(Text::readOnlyHelp));
  help->setToolTip(helpText);
  help->setAccessibleName(featureGuideString(featureGuideAccessPageText(Text::about)));
  help->setAccessibleDescription(helpText);
  connect(help, &QToolButton::clicked, this, [openHelp = std::move(openHelp)] {
    // Calling an empty std::function throws, so without a help action the click does nothing.
    if (openHelp) {
      openHelp();
    }
  });
  helpRow->addWidget(help);
  QLabel* manualDelete =
      featureGuideLabel(featureGuideAccessPageText(Text::manualDelete), FeatureGuideFont::callout, this);
  makeFeatureGuideSecondary(*manualDelete);
  helpRow->addWidget(manualDelete, 1);
  column->addLayout(helpRow);
  column->addStretch(1);
  refresh();
}

void FeatureGuideAccessPage::refresh() {
  for (std::size_t index = 0; index < kAccessOptions.size(); ++index) {
    // An empty optional equals neither mode, so both cards stay unmarked until a choice is made;
    // with cleanupEnabled stored, index 0 gets false and index 1 gets true. The cast relies on the
    // constructor putting nothing but AccessOptionCard objects into cards_.
    static_cast<AccessOptionCard*>(cards_[index])->showSelected(*model_->filesystemAccessMode ==
                                                                kAccessOptions[index].mode);
  }
}

}  // namespace quorrel
