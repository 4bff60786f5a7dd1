/*
 * Lets the user choose a volume's icon from a grid of symbols, by emoji or by resetting it, in a
 * view that can also open as a popover beside an anchor. Choices flow one way: a click or typed
 * text is written to VolumeIconStore, and no handler updates the shown icon itself. The view
 * redraws when the volumeIconsChanged notification reaches its observer, which calls refresh() to
 * read the store again and rebuild the grid and the preview. Widgets must exist before refresh()
 * runs, so the constructor calls it last.
 */
#include "Quorrel/app/ui/VolumeIconPaletteView.h"

#include <QAbstractButton>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "Quorrel/app/VolumeIconStore.h"
#include "Quorrel/app/ui/VolumeIconView.h"
#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/symbols/render/SymbolIcons.h"
#include "Quorrel/widgets/ui/PopoverPlacement.h"
#include "platform/format/DisplayText.h"

namespace quorrel {
namespace {

// A few common emoji: there is no system character viewer to open here.
constexpr std::array<const char*, 24> kEmojiGrid{
    "\U0001F4BE", "\U0001F4BF", "\U0001F4C0", "\U0001F5C4", "\U0001F4C1", "\U0001F4C2", "\U0001F4E6", "\U0001F5C3",
    "\U0001F3AC", "\U0001F3B5", "\U0001F4F7", "\U0001F3AE", "\U0001F4DA", "\U0001F4BC", "\U0001F3E0", "\U0001F680",
    "\u2B50",     "\u2764\uFE0F", "\U0001F525", "\U0001F308", "\U0001F331", "\U0001F427", "\U0001F431", "\U0001F600"};

// One symbol of the grid: its face, tinted when current, with a check mark in the corner.
class PaletteSymbolButton final : public QAbstractButton {
 public:
  // Whether the button is selected is fixed for its lifetime. It is not checkable, so a click does
  // not change its look; a new choice shows when refresh() replaces the buttons.
  PaletteSymbolButton(std::string symbol, bool selected, QWidget* parent)
      : QAbstractButton(parent), symbol_(std::move(symbol)), selected_(selected) {
    setObjectName(QString::fromStdString("volume-icon-palette.symbol." + symbol_));
    setToolTip(QString::fromStdString(symbol_));
    setAccessibleName(QString::fromStdString(symbol_));
    setCheckable(false);
    setFixedSize(34, 30);
  }

  bool isSelected() const { return selected_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor accent = palette().color(QPalette::Highlight);
    if (selected_) {
      QColor fill = accent;
      fill.setAlphaF(0.18F);
      painter.setPen(Qt::NoPen);
      painter.setBrush(fill);
      painter.drawRoundedRect(QRectF(rect()), 6, 6);
    }
    // The symbol is centred in the 34 by 30 button: (34 - 18) / 2 gives 8 at the sides and (30 -
    // 18) / 2 gives 6 above and below. It is painted after the tint, which would otherwise cover
    // it.
    VolumeIconView::paintIcon(painter, VolumeIconValue{VolumeIconValue::Symbol{symbol_}}, QRectF(8, 6, 18, 18),
                              palette().color(QPalette::WindowText), QFont::Normal);
    if (selected_) {
      // The mark runs from (23, 19) to (33, 29), one pixel short of the corner, and overlaps the
      // symbol, which ends at (26, 24). The disc in the window color, one pixel larger all round,
      // separates the two.
      const QRectF mark(width() - 11, height() - 11, 10, 10);
      painter.setPen(Qt::NoPen);
      painter.setBrush(palette().color(QPalette::Window));
      painter.drawEllipse(mark.adjusted(-1, -1, 1, 1));
      SymbolIcons::tinted("checkmark.circle.fill", accent).paint(&painter, mark.toAlignedRect());
    }
  }

 private:
  std::string symbol_;
  bool selected_;
};

QFrame* paletteDivider(QWidget* parent) {
  auto* line = new QFrame(parent);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  return line;
}

}  // namespace

VolumeIconPaletteView::VolumeIconPaletteView(VolumeInfo volume, Services services, QWidget* parent)
    : QWidget(parent), volume_(std::move(volume)), services_(std::move(services)) {
  setObjectName(QStringLiteral("volume-icon-palette"));
  setFixedWidth(width);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(12, 12, 12, 12);
  column->setSpacing(10);
  grid_ = new QWidget(this);
  auto* grid = new QGridLayout(grid_);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(8);
  // Four columns of 34 with 8 between them, at the leading edge.
  for (int index = 0; index < columns; ++index) {
    grid->setColumnMinimumWidth(index, 34);
  }
  // Four columns give 4 * 34 + 3 * 8 = 160 pixels. The fixed width keeps the layout from spreading
  // the columns over the wider palette.
  grid_->setFixedWidth(columns * 34 + (columns - 1) * 8);
  column->addWidget(grid_, 0, Qt::AlignLeft);
  column->addWidget(paletteDivider(this));

  auto* emojiRow = new QHBoxLayout();
  emojiRow->setSpacing(8);
  preview_ = new QLabel(this);
  preview_->setObjectName(QStringLiteral("volume-icon-palette.emoji-preview"));
  preview_->setFixedSize(34, 30);
  static_cast<QLabel*>(preview_)->setAlignment(Qt::AlignCenter);
  emojiRow->addWidget(preview_);
  emojiField_ = new QLineEdit(this);
  emojiField_->setObjectName(QStringLiteral("volume-icon-palette.emoji-field"));
  emojiField_->setPlaceholderText(QStringLiteral("Any emoji"));
  emojiField_->setFixedWidth(90);
  emojiField_->setAccessibleName(QStringLiteral("Emoji icon for ") + QString::fromStdString(displayedName(volume_.name)));
  // Text is applied as soon as it changes, whether typed, pasted or inserted by the emoji popup,
  // so there is no Return to wait for.
  connect(emojiField_, &QLineEdit::textChanged, this, [this](const QString& text) { applyEmojiText(text); });
  emojiRow->addWidget(emojiField_);
  auto* smiley = new QToolButton(this);
  smiley->setObjectName(QStringLiteral("volume-icon-palette.emoji-palette"));
  smiley->setAutoRaise(true);
  smiley->setIcon(SymbolIcons::tinted("face.smiling", palette().color(QPalette::WindowText)));
  smiley->setToolTip(QStringLiteral("Open the emoji palette"));
  smiley->setAccessibleName(QStringLiteral("Open the emoji palette"));
  connect(smiley, &QToolButton::clicked, this, [this] { openEmojiPalette(); });
  emojiRow->addWidget(smiley);
  emojiRow->addStretch();
  column->addLayout(emojiRow);
  column->addWidget(paletteDivider(this));

  auto* reset = new QPushButton(SymbolIcons::tinted("arrow.counterclockwise", palette().color(QPalette::ButtonText)),
                                QStringLiteral("Reset to Default"), this);
  reset->setObjectName(QStringLiteral("volume-icon-palette.reset"));
  reset->setFont([&] {
    QFont small = font();
    small.setPointSizeF(small.pointSizeF() * 0.9);
    return small;
  }());
  connect(reset, &QPushButton::clicked, this, [this] { resetIcon(); });
  column->addWidget(reset, 0, Qt::AlignLeft);

  // The observer holds a guarded pointer instead of `this`, so a notification handled after the
  // view is deleted does nothing.
  QPointer<VolumeIconPaletteView> self(this);
  iconsChanged_ = services_.notifications.addObserver(std::string(settings_notifications::volumeIconsChanged),
                                                      services_.mainQueue, [self](const Notification&) {
                                                        if (VolumeIconPaletteView* alive = self.data()) {
                                                          alive->refresh();
                                                        }
                                                      });
  refresh();
}

void VolumeIconPaletteView::refresh() {
  const VolumeIconValue current = VolumeIconStore::icon(volume_, *services_.settings);
  auto* grid = static_cast<QGridLayout*>(grid_->layout());
  // takeAt() hands over the layout item, and deleting that item does not delete its widget, so
  // both are deleted here. Without this the old buttons would pile up under the new ones at each
  // refresh.
  while (QLayoutItem* item = grid->takeAt(0)) {
    delete item->widget();
    delete item;
  }
  for (std::size_t index = 0; index < VolumeIconStore::symbolChoices.size(); ++index) {
    const std::string symbol(VolumeIconStore::symbolChoices[index]);
    // Null when the current icon is not a symbol, in which case no button is marked as selected.
    const auto* chosen = std::get_if<VolumeIconValue::Symbol>(&current.value);
    auto* button = new PaletteSymbolButton(symbol, chosen != nullptr && chosen->name == symbol, grid_);
    // The name is captured by value because the loop's string is gone by the time of a click.
    connect(button, &QAbstractButton::clicked, this, [this, symbol] { chooseSymbol(symbol); });
    // Fills row by row: with four columns, index 5 lands in row 1, column 1, counted from zero.
    grid->addWidget(button, static_cast<int>(index) / columns, static_cast<int>(index) % columns, Qt::AlignCenter);
  }
  auto* preview = static_cast<QLabel*>(preview_);
  // The preview stands only for an emoji. A symbol already shows its state in the grid, so the
  // label is hidden for it.
  if (const auto* emoji = std::get_if<VolumeIconValue::Emoji>(&current.value)) {
    const QString character = QString::fromStdString(emoji->character);
    preview->setText(character);
    preview->setAccessibleName(QStringLiteral("Current emoji icon: ") + character);
    QColor fill = palette().color(QPalette::Highlight);
    fill.setAlphaF(0.18F);
    // The color is written with its alpha, since the plain form of the name would drop it and give
    // a solid highlight behind the emoji.
    preview->setStyleSheet(QStringLiteral("border-radius: 6px; font-size: 18px; background: %1;").arg(fill.name(QColor::HexArgb)));
    preview->show();
  } else {
    preview->hide();
  }
}

void VolumeIconPaletteView::chooseSymbol(const std::string& name) {
  // Only stores the choice; the selection in the grid moves when the change notification leads to
  // refresh().
  VolumeIconStore::setSymbol(name, volume_, *services_.settings);
}

void VolumeIconPaletteView::applyEmojiText(const QString& text) {
  // Clearing the field below emits textChanged again and re-enters this method with empty text.
  // Returning here ends that round, so an empty string is never stored as an emoji.
  if (text.isEmpty()) {
    return;
  }
  VolumeIconStore::setEmoji(text.toStdString(), volume_, *services_.settings);
  // Emptied after each entry, so the next emoji is taken alone and not appended to the last one.
  emojiField_->clear();
}

void VolumeIconPaletteView::openEmojiPalette() {
  emojiField_->setFocus();
  // The popup is a child of the palette and also deletes itself on close, so it cannot outlive the
  // field its buttons write to.
  auto* grid = new QFrame(this, Qt::Popup);
  grid->setObjectName(QStringLiteral("volume-icon-palette.emoji-grid"));
  grid->setAttribute(Qt::WA_DeleteOnClose);
  grid->setFrameShape(QFrame::StyledPanel);
  auto* layout = new QGridLayout(grid);
  layout->setSpacing(2);
  for (std::size_t index = 0; index < kEmojiGrid.size(); ++index) {
    auto* button = new QToolButton(grid);
    button->setAutoRaise(true);
    button->setText(QString::fromUtf8(kEmojiGrid[index]));
    button->setFixedSize(30, 30);
    // The text is copied into the handler, so nothing is read from the button once the popup is
    // closing. Inserting it into the field fires textChanged, which stores the emoji the same way
    // as typing does.
    connect(button, &QToolButton::clicked, grid, [this, grid, text = button->text()] {
      grid->close();
      emojiField_->insert(text);
    });
    // Six to a row makes four rows of the 24 emoji; index 13 lands in row 2, column 1, counted
    // from zero.
    layout->addWidget(button, static_cast<int>(index) / 6, static_cast<int>(index) % 6);
  }
  showPopover(*grid, *emojiField_, PopoverPlacement::Side::below);
}

// The field and the grid are left alone here too; they follow the store through the notification.
void VolumeIconPaletteView::resetIcon() { VolumeIconStore::resetIcon(volume_, *services_.settings); }

void showVolumeIconPalettePopover(const VolumeInfo& volume, VolumeIconPaletteView::Services services,
                                  QWidget& anchor) {
  // Has no parent, so the popover frees itself on close, and the link to the anchor's destruction
  // is what closes it if the anchor goes first.
  auto* popover = new VolumeIconPaletteView(volume, std::move(services), nullptr);
  popover->setWindowFlags(Qt::Popup);
  popover->setAttribute(Qt::WA_DeleteOnClose);
  // Any stored choice rebuilds the rails, so the popover goes with its entry.
  QObject::connect(&anchor, &QObject::destroyed, popover, &QWidget::close);
  showPopover(*popover, anchor, PopoverPlacement::Side::trailing);
}

}  // namespace quorrel
