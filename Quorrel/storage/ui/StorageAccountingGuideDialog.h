#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <QDialog>

#include "Quorrel/storage/StorageAccountingGuideContent.h"

class QPushButton;
class QToolButton;

namespace quorrel {

// The "Storage Accounting Guide" sheet: what the status of the result it was opened with means,
// what each reading means and where it comes from, and the common questions, every entry
// collapsed; Done (or Return) closes it and a button opens the offline help topic. Window-modal
// over the dashboard, made anew each time it is shown.
class StorageAccountingGuideDialog final : public QDialog {
 public:
  StorageAccountingGuideDialog(const std::optional<StorageAccountingResult>& result,
                               std::function<void(std::string_view anchor)> openHelp, QWidget* parent = nullptr);

  const StorageAccountingGuideContent& content() const { return content_; }
  // The disclosure toggles: the six readings, then the questions.
  const std::vector<QToolButton*>& entries() const { return entries_; }
  QPushButton* helpButton() const { return helpButton_; }

 private:
  QWidget* makeHeader();
  QWidget* makePanel(const QString& heading, const std::vector<std::pair<QString, QWidget*>>& entries);
  QWidget* makeThisResult(const StorageAccountingGuideContent::ThisResult& thisResult);

  StorageAccountingGuideContent content_;
  std::vector<QToolButton*> entries_;
  QPushButton* helpButton_ = nullptr;
};

}  // namespace quorrel
