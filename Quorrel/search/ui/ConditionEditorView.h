#pragma once

#include <functional>

#include <QWidget>

#include "Quorrel/search/InvestigationFilterDraft.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace quorrel {

class SearchFilterViewer;

// The condition editor: the mode picker and the condition rows, each bound to one field of the
// viewer's draft, the filter's error row, and Apply with its hint. Only the mode takes effect at
// once; Apply hands the draft to the viewer. refresh() shows what the viewer holds.
class ConditionEditorView final : public QWidget {
 public:
  explicit ConditionEditorView(SearchFilterViewer& viewer, QWidget* parent = nullptr);

  void refresh();

  // The error row, Apply and its hint: kept in view under the scrolling form.
  QWidget* applyFooter() const { return footer_; }

  QButtonGroup* modePicker() const { return modes_; }
  QLineEdit* textField() const { return text_; }
  QComboBox* kindPicker() const { return kind_; }
  QComboBox* modifiedPicker() const { return modified_; }
  QCheckBox* earliestToggle() const { return usesEarliest_; }
  QDateEdit* earliestPicker() const { return earliest_; }
  QWidget* ageRow() const { return ageRow_; }
  QLabel* errorRow() const { return errorText_; }
  QPushButton* applyButton() const { return apply_; }
  QLabel* applyHint() const { return applyHint_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* makePresentation();
  QWidget* makeNameOrPath();
  QWidget* makeKindAndExtension();
  QWidget* makeAllocatedSize();
  QWidget* makeModified();
  QWidget* makeMoreFilters();
  QLineEdit* makeDraftField(const QString& placeholder, std::string InvestigationFilterDraft::*field);
  // Writes the whole draft back with one field changed.
  void edit(const std::function<void(InvestigationFilterDraft&)>& change);

  SearchFilterViewer& viewer_;
  QButtonGroup* modes_ = nullptr;
  QLabel* modeDetail_ = nullptr;
  QLineEdit* text_ = nullptr;
  QComboBox* field_ = nullptr;
  QComboBox* match_ = nullptr;
  QCheckBox* caseSensitive_ = nullptr;
  QComboBox* kind_ = nullptr;
  QLineEdit* extensions_ = nullptr;
  QLineEdit* minimumSize_ = nullptr;
  QLineEdit* maximumSize_ = nullptr;
  QComboBox* modified_ = nullptr;
  QLabel* modifiedDetail_ = nullptr;
  QWidget* ageRow_ = nullptr;
  QLineEdit* minimumAge_ = nullptr;
  QLineEdit* maximumAge_ = nullptr;
  QWidget* dateRows_ = nullptr;
  QCheckBox* usesEarliest_ = nullptr;
  QDateEdit* earliest_ = nullptr;
  QCheckBox* usesLatest_ = nullptr;
  QDateEdit* latest_ = nullptr;
  QWidget* footer_ = nullptr;
  QWidget* errorRow_ = nullptr;
  QLabel* errorText_ = nullptr;
  QPushButton* apply_ = nullptr;
  QLabel* applyHint_ = nullptr;
};

}  // namespace quorrel
