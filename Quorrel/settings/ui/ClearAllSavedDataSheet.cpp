/*
 * Asks for confirmation before the saved data is erased and then reports how that goes. The
 * confirm button runs the owner's callback but does not close the sheet. The owner calls
 * showState() as the clear proceeds and closes the sheet when it is done, while Cancel rejects it
 * directly.
 */
#include "Quorrel/settings/ui/ClearAllSavedDataSheet.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

#include "Quorrel/settings/ui/SettingsTabText.h"

namespace quorrel {

ClearAllSavedDataSheet::ClearAllSavedDataSheet(std::function<void()> onClear, QWidget* parent)
    : QDialog(parent) {
  setObjectName(QStringLiteral("settings.advanced.clear-data.sheet"));
  setAccessibleName(QStringLiteral("Clear all saved data confirmation"));
  setWindowTitle(QStringLiteral("Clear All Saved Data"));
  setFixedWidth(460);
  auto* column = new QVBoxLayout(this);
  column->addWidget(makeSettingsHeading("Clear All Saved Data?", this));
  column->addWidget(makeSettingsCaption("This permanently erases Quorrel\u2019s saved state and then quits the app. "
                                        "Your files are never changed. Reopen Quorrel to start fresh.",
                                        this));
  column->addWidget(makeSettingsSymbolHeading("trash", "This erases", this));
  column->addWidget(makeSettingsCaption(
      "\u2022 Growth comparison history and cached analytics records\n"
      "\u2022 Saved filters, custom volume icons, and window positions\n"
      "\u2022 Granted folders and volumes, scan crash-recovery state, and Feature Guide progress\n"
      "\u2022 Every Quorrel setting, including exclusions, scan order, and refresh rate",
      this));
  error_ = new QLabel(this);
  error_->setObjectName(QStringLiteral("settings.advanced.clear-data.error"));
  error_->setWordWrap(true);
  error_->setStyleSheet(QStringLiteral("color: #d70015;"));
  error_->hide();
  column->addWidget(error_);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  cancel_->setObjectName(QStringLiteral("settings.advanced.clear-data.cancel"));
  // Return cancels, so the erase needs a deliberate choice.
  cancel_->setDefault(true);
  clear_ = new QPushButton(QStringLiteral("Clear All Saved Data"), this);
  clear_->setObjectName(QStringLiteral("settings.advanced.clear-data.confirm"));
  // Push buttons in a dialog are auto-default unless told otherwise; this one would then become
  // the default on taking the focus, and Return would erase.
  clear_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  buttons->addWidget(clear_);
  column->addLayout(buttons);
  // Wrapped text needs its height worked out at the sheet's one width.
  setMinimumHeight(column->heightForWidth(460));
  QObject::connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  // There is no accept() here, so the sheet stays up to show progress or an error.
  QObject::connect(clear_, &QPushButton::clicked, this, std::move(onClear));
}

// Sets the whole state on each call: passing no failure clears the text of an earlier attempt, and
// passing false for `clearing` turns both buttons on again for a retry.
void ClearAllSavedDataSheet::showState(bool clearing, std::optional<std::string_view> failure) {
  cancel_->setEnabled(!clearing);
  clear_->setEnabled(!clearing);
  // A string_view need not end in a null character, so its length is passed along.
  error_->setText(failure ? QString::fromUtf8(failure->data(), static_cast<qsizetype>(failure->size())) : QString());
  error_->setVisible(failure.has_value());
}

}  // namespace quorrel
