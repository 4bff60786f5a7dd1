/*
 * Runs a modal Qt folder chooser and returns the chosen path as bytes. configure does all the
 * setup and can be applied to a dialog without running it.
 */
#include "Quorrel/access/ui/AuthorizedRootPicker.h"

#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>

namespace quorrel {
namespace {

QString qtText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

AuthorizedRootPicker AuthorizedRootPicker::system() { return AuthorizedRootPicker{&AuthorizedRootPicker::runOpenPanel}; }

std::optional<std::string> AuthorizedRootPicker::runOpenPanel(const std::optional<std::string>& startingAt) {
  QFileDialog dialog;
  configure(dialog, startingAt);
  if (dialog.exec() != QDialog::Accepted) {
    return std::nullopt;
  }
  const QStringList chosen = dialog.selectedFiles();
  // An accepted dialog with no selection counts as a cancel, which also keeps front() off an empty
  // list.
  if (chosen.isEmpty()) {
    return std::nullopt;
  }
  return QFile::encodeName(chosen.front()).toStdString();
}

void AuthorizedRootPicker::configure(QFileDialog& dialog, const std::optional<std::string>& startingAt) {
  // Comes first because Qt wants this option set before other properties, and the grid used below
  // belongs to Qt's own dialog.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setWindowTitle(qtText(title));
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setOption(QFileDialog::ReadOnly, true);  // offers no "New Folder"
  dialog.setLabelText(QFileDialog::Accept, qtText(prompt));
  if (startingAt) {
    dialog.setDirectory(QFile::decodeName(QByteArray::fromStdString(*startingAt)));
  }
  // Qt's dialog has no message line of its own: one more row of its grid holds it.
  auto* messageLabel = new QLabel(qtText(message), &dialog);
  messageLabel->setObjectName("authorized-root-picker.message");
  messageLabel->setWordWrap(true);
  // With any other layout the cast gives null and the label is not placed, though the dialog still
  // owns it.
  if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout())) {
    // Rows count from 0, so rowCount() is the first free row.
    grid->addWidget(messageLabel, grid->rowCount(), 0, 1, grid->columnCount());
  }
}

}  // namespace quorrel
