#pragma once

#include <functional>
#include <memory>
#include <string>

#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include "Quorrel/search/SearchFilterPanel.h"
#include "Quorrel/search/ui/SavedFilterNamingDialog.h"
#include "platform/observation/ObservationToken.h"

class QMenu;
class QPushButton;
class QScrollArea;
class QSplitter;

namespace quorrel {

class ConditionEditorView;
class QuickFilterSectionView;
class SavedFilterSectionsView;
class SearchResultsView;
class SecondaryCompletenessStatusChip;

// The Search & Filter window of one viewer: a header (title, the shared-views note, the
// completeness chip, Clear while a search is active, Done on Escape) over the form of quick
// filters, saved filters, recent searches and the condition editor, beside the results. It
// presents the naming sheet and the delete confirmation its panel asks for. It computes nothing:
// it draws what the viewer publishes and hands every action to it.
class SearchFilterWindow final : public QWidget {
 public:
  static constexpr int defaultWidth = 920;
  static constexpr int defaultHeight = 660;
  static constexpr int minimumWidth = 760;
  static constexpr int minimumHeight = 560;

  using MakeItemMenu = std::function<QMenu*(const std::string& path, QWidget* parent)>;

  SearchFilterWindow(std::shared_ptr<SearchFilterViewer> viewer, MakeItemMenu makeItemMenu, QWidget* parent = nullptr);
  ~SearchFilterWindow() override;

  // Shows the window and, when asked (not while tests run), brings it to the front.
  void present(bool toFront);

  SearchFilterPanel& panel() { return panel_; }
  QPushButton* clearButton() const { return clear_; }
  QuickFilterSectionView* quickFilters() const { return quickFilters_; }
  SavedFilterSectionsView* savedFilters() const { return savedFilters_; }
  ConditionEditorView* editor() const { return editor_; }
  SearchResultsView* results() const { return results_; }
  QScrollArea* form() const { return form_; }
  // The sheet or confirmation shown now; none while none is.
  SavedFilterNamingDialog* namingSheet() const { return namingSheet_; }
  QMessageBox* deleteConfirmation() const { return deleteConfirmation_; }

 protected:
  // Escape, wherever it was pressed in the window, is Done.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  QWidget* makeHeader();
  void scheduleRefresh();
  void refresh();
  void presentRequests();

  SearchFilterPanel panel_;
  ObservationToken viewerChanges_;
  ObservationToken storeChanges_;
  bool refreshPending_ = false;
  SecondaryCompletenessStatusChip* chip_ = nullptr;
  QPushButton* clear_ = nullptr;
  QPushButton* done_ = nullptr;
  QSplitter* split_ = nullptr;
  QScrollArea* form_ = nullptr;
  QuickFilterSectionView* quickFilters_ = nullptr;
  SavedFilterSectionsView* savedFilters_ = nullptr;
  ConditionEditorView* editor_ = nullptr;
  SearchResultsView* results_ = nullptr;
  QPointer<SavedFilterNamingDialog> namingSheet_;
  QPointer<QMessageBox> deleteConfirmation_;
};

}  // namespace quorrel
