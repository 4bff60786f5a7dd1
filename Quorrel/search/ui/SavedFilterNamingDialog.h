#pragma once

#include <functional>
#include <string>

#include <QDialog>

#include "Quorrel/search/SavedFilterNaming.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorrel {

// The sheet that asks for a saved filter's name, window-modal over the Search & Filter window:
// the name is cut to 80 characters as it is typed or pasted; Save or Rename (Return) hands the
// trimmed name to `onCommit` and closes; Cancel (Escape) only closes.
class SavedFilterNamingDialog final : public QDialog {
 public:
  SavedFilterNamingDialog(SavedFilterNamingAction action, std::function<void(const std::string&)> onCommit,
                          QWidget* parent);

  const SavedFilterNamingSheet& sheet() const { return sheet_; }
  QLineEdit* nameField() const { return field_; }
  QLabel* counter() const { return counter_; }
  QPushButton* commitButton() const { return commit_; }

 private:
  void edited(const QString& text);
  void follow();
  void commit();

  SavedFilterNamingSheet sheet_;
  std::function<void(const std::string&)> onCommit_;
  QLineEdit* field_ = nullptr;
  QLabel* counter_ = nullptr;
  QPushButton* cancel_ = nullptr;
  QPushButton* commit_ = nullptr;
};

}  // namespace quorrel
