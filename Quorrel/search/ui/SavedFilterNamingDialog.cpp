/*
 * Asks for a filter name in a small dialog whose rules live in the sheet_ model. Each text change
 * goes through edited() into the model, and follow() copies the model's counter, commit state and
 * help back to the widgets. commit() passes the tidied name to the callback and then accepts the
 * dialog.
 */
#include "Quorrel/search/ui/SavedFilterNamingDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorrel {
namespace {

QString namingText(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

SavedFilterNamingDialog::SavedFilterNamingDialog(SavedFilterNamingAction action,
                                                 std::function<void(const std::string&)> onCommit, QWidget* parent)
    : QDialog(parent), sheet_(std::move(action)), onCommit_(std::move(onCommit)) {
  setObjectName(QStringLiteral("search-filter.naming-sheet"));
  setWindowModality(Qt::WindowModal);
  setWindowTitle(namingText(sheet_.title()));
  setFixedWidth(380);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(20, 20, 20, 20);
  column->setSpacing(14);
  auto* title = new QLabel(namingText(sheet_.title()), this);
  QFont headline = title->font();
  headline.setBold(true);
  title->setFont(headline);
  column->addWidget(title);
  field_ = new QLineEdit(namingText(sheet_.name()), this);
  field_->setObjectName(QStringLiteral("search-filter.naming-sheet.name"));
  field_->setPlaceholderText(QStringLiteral("Filter name"));
  field_->setAccessibleName(QStringLiteral("Saved filter name"));
  field_->setAccessibleDescription(QStringLiteral("Enter up to %1 characters").arg(SavedFilterNamingSheet::nameLimit));
  column->addWidget(field_);
  counter_ = new QLabel(this);
  counter_->setObjectName(QStringLiteral("search-filter.naming-sheet.counter"));
  QFont caption = counter_->font();
  caption.setPointSizeF(caption.pointSizeF() * 0.85);
  caption.setStyleHint(QFont::Monospace);
  counter_->setFont(caption);
  counter_->setForegroundRole(QPalette::PlaceholderText);
  column->addWidget(counter_);
  auto* buttons = new QHBoxLayout();
  buttons->addStretch();
  cancel_ = new QPushButton(QStringLiteral("Cancel"), this);
  // Push buttons in a dialog are auto-default, so this is switched off to keep Return on the
  // commit button when Cancel has the focus.
  cancel_->setAutoDefault(false);
  buttons->addWidget(cancel_);
  commit_ = new QPushButton(namingText(sheet_.commitTitle()), this);
  commit_->setObjectName(QStringLiteral("search-filter.naming-sheet.commit"));
  commit_->setAutoDefault(false);
  commit_->setDefault(true);
  commit_->setAccessibleDescription(QStringLiteral("Commits this saved filter name"));
  buttons->addWidget(commit_);
  column->addLayout(buttons);
  connect(field_, &QLineEdit::textChanged, this, [this](const QString& text) { edited(text); });
  connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
  connect(commit_, &QPushButton::clicked, this, [this] { commit(); });
  // The field got its initial name before textChanged was connected, so the counter and the button
  // still need this first update.
  follow();
}

void SavedFilterNamingDialog::edited(const QString& text) {
  // True means the field must be rewritten from the model. The cursor is read first because
  // setText() moves it to the end, and setText() also emits textChanged, so this method runs
  // nested with the capped text. With 80 characters kept and the cursor at 81, min(81, 80) puts it
  // at 80.
  if (sheet_.edit(text.toStdString())) {
    const int cursor = field_->cursorPosition();
    const QString capped = namingText(sheet_.name());
    field_->setText(capped);
    field_->setCursorPosition(std::min(cursor, static_cast<int>(capped.size())));
  }
  follow();
}

void SavedFilterNamingDialog::follow() {
  counter_->setText(namingText(sheet_.counterText()));
  counter_->setAccessibleName(namingText(sheet_.counterAccessibleText()));
  commit_->setEnabled(sheet_.canCommit());
  commit_->setToolTip(namingText(sheet_.commitHelp()));
}

void SavedFilterNamingDialog::commit() {
  if (!sheet_.canCommit()) {
    return;
  }
  if (onCommit_) {
    // The callback runs before accept(), so the owner has the name by the time finished is emitted
    // and it dismisses its request.
    onCommit_(sheet_.tidiedName());
  }
  accept();
}

}  // namespace quorrel
