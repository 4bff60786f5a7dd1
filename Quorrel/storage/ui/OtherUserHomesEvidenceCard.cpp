/*
 * Puts a heading with a size text above a boxed button that reports one piece of evidence.
 * Everything is set up in the constructor from the content, and a click hands the content's
 * snapshot to the action passed in. Without an action the button is still shown, but disabled and
 * unconnected.
 */
#include "Quorrel/storage/ui/OtherUserHomesEvidenceCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Quorrel/storage/ui/OtherUsedSpaceEvidenceSwatch.h"
#include "Quorrel/storage/ui/StorageLabel.h"
#include "Quorrel/storage/ui/StorageRoundedFrame.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

OtherUserHomesEvidenceCard::OtherUserHomesEvidenceCard(const OtherUserHomesEvidenceCardContent& content,
                                                       UnreadableItemsEnvironmentActions actions, QWidget* parent)
    : QWidget(parent), button_(new StorageBoxButton(StorageBoxStyle::accent(0.07, 0.28, 8), this)) {
  setObjectName(QStringLiteral("storage.other-user-homes-evidence"));
  setAccessibleName(QString::fromStdString(content.title()));
  setAccessibleDescription(QString::fromStdString(content.accessibilityValue()));
  setWhatsThis(storageText(OtherUserHomesEvidenceCardContent::accessibilityHint));
  auto* column = new QVBoxLayout(this);
  // No margins here, as the card itself paints no box; only the button has one.
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(9);
  auto* header = new QHBoxLayout;
  header->setSpacing(8);
  header->addWidget(storageLabel(storageText(OtherUserHomesEvidenceCardContent::header), 1.05, QFont::DemiBold, false,
                                 this),
                    1);
  QLabel* size = storageLabel(storageText(OtherUserHomesEvidenceCardContent::sizeText), 0.95, QFont::Medium, true, this);
  // The size text stays on one line at the right, while the heading takes the stretch.
  size->setWordWrap(false);
  header->addWidget(size);
  column->addLayout(header);

  QHBoxLayout* row = otherUsedSpaceEvidenceRow(*button_, QString::fromStdString(content.title()),
                                               QString::fromStdString(content.detail()));
  auto* chevron = new QLabel(button_);
  chevron->setPixmap(SymbolIcons::tinted("chevron.right", palette().color(QPalette::Highlight)).pixmap(12, 12));
  row->addWidget(chevron, 0, Qt::AlignVCenter);
  button_->setAccessibleName(QString::fromStdString(content.title()));
  // This has to be read before showAction is moved into the lambda below, after which its value is
  // unspecified.
  button_->setEnabled(static_cast<bool>(actions.showAction));
  if (actions.showAction) {
    // The lambda holds its own action and snapshot, so it uses neither `actions` nor `content`
    // once the constructor has returned.
    connect(button_, &QAbstractButton::clicked, this,
            [show = std::move(actions.showAction), snapshot = content.unreadableSnapshot] { show(snapshot); });
  }
  column->addWidget(button_);
}

}  // namespace quorrel
