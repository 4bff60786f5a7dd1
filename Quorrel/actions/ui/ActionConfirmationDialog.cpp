#include "Quorrel/actions/ui/ActionConfirmationDialog.h"

#include <QPushButton>

namespace quorrel {

ActionConfirmationDialog::ActionConfirmationDialog(ActionConfirmationPrompt prompt, QWidget* parent)
    : QMessageBox(parent), prompt_(std::move(prompt)) {
  const ActionConfirmationText text = prompt_.text();
  setIcon(QMessageBox::Warning);
  setWindowTitle(QString::fromStdString(text.title));
  // The title in bold, escaped: a file name may hold "<" or "&".
  setTextFormat(Qt::RichText);
  setText("<b>" + QString::fromStdString(text.title).toHtmlEscaped() + "</b>");
  setInformativeText(QString::fromStdString(text.message));
  // Wide enough that the reclaim sentence reads in a few lines, not a narrow column.
  setStyleSheet("QLabel#qt_msgbox_informativelabel { min-width: 380px; }");
  setWindowModality(Qt::WindowModal);
  setAttribute(Qt::WA_DeleteOnClose);
  primary_ = addButton(QString::fromStdString(text.primaryButton), QMessageBox::DestructiveRole);
  cancel_ = addButton(QString::fromUtf8(ActionConfirmationText::cancelButton), QMessageBox::RejectRole);
  // Return must not destroy anything by accident.
  setDefaultButton(static_cast<QPushButton*>(cancel_));
  setEscapeButton(cancel_);
  QObject::connect(this, &QMessageBox::buttonClicked, this, [this](QAbstractButton* button) {
    if (button == primary_) {
      prompt_.confirm();
    } else {
      prompt_.cancel();
    }
  });
  // Closing the window any other way counts as Cancel; after a button it does nothing.
  QObject::connect(this, &QDialog::finished, this, [this] { prompt_.cancel(); });
}

}  // namespace quorrel
