#include "Quorrel/savedscans/ui/SavedScanFileDialogs.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>

#include "Quorrel/savedscans/SavedScanFileWorkflow.h"

namespace quorrel {
namespace {

QString dialogText(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

}  // namespace

QFileDialog* makeSavedScanOpenDialog() {
  auto* dialog = new QFileDialog(nullptr, dialogText(savedScanOpenPanelMessage), QDir::homePath());
  dialog->setFileMode(QFileDialog::ExistingFile);
  dialog->setNameFilter(dialogText(savedScanFileFilter));
  return dialog;
}

std::optional<std::string> chooseSavedScanDestination(const std::string& defaultName) {
  QFileDialog dialog(nullptr, dialogText(savedScanSavePanelMessage));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(dialogText(savedScanFileFilter));
  dialog.setDefaultSuffix(dialogText(savedScanFileExtension));
  dialog.setDirectory(QDir::homePath());
  dialog.selectFile(QString::fromStdString(defaultName));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
    return std::nullopt;
  }
  return savedScanPathWithExtension(QFile::encodeName(dialog.selectedFiles().front()).toStdString());
}

}  // namespace quorrel
