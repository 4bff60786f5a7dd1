#pragma once

#include <QWidget>

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "Quorrel/duplicates/DuplicateAnalysisViewModel.h"

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTreeWidget;
class QTreeWidgetItem;

namespace quorrel {

class DupSymbolLabel;

// A completed search: the reclaim headline and sort menu, the summary row, and the verified
// groups beside the copies of the selected one (or a card when there is no group). Rebuilds its
// lists only when the job, the order, the group or the badges changed.
class DuplicateResultsPane final : public QWidget {
 public:
  explicit DuplicateResultsPane(std::shared_ptr<DuplicateAnalysisViewModel> model, QWidget* parent = nullptr);

  void render();

 private:
  QWidget* makeHeader();
  QWidget* makeDetail();
  void renderHeader(const DuplicateAnalysisJobSnapshot& job, std::size_t shownCount);
  void renderGroups(const DuplicateAnalysisJobSnapshot& job, const std::vector<const VerifiedDuplicateGroup*>& shown);
  void renderDetail(const DuplicateAnalysisJobSnapshot& job);
  QTreeWidgetItem* makePathItem(const std::string& path, const std::string& accessibleName);

  std::shared_ptr<DuplicateAnalysisViewModel> model_;
  QLabel* headline_ = nullptr;
  QLabel* caption_ = nullptr;
  QComboBox* ordering_ = nullptr;
  DupSymbolLabel* groupCount_ = nullptr;
  DupSymbolLabel* completeness_ = nullptr;
  QWidget* emptyCard_ = nullptr;
  QSplitter* split_ = nullptr;
  QListWidget* groups_ = nullptr;
  QTreeWidget* members_ = nullptr;
  QPushButton* quickLook_ = nullptr;
  QPushButton* reveal_ = nullptr;

  // What the lists were last built from.
  std::optional<Uuid> groupsJob_;
  std::optional<DuplicateGroupOrdering> groupsOrdering_;
  std::optional<Uuid> detailJob_;
  std::optional<std::string> detailGroup_;
  std::map<std::string, DuplicateDisplayedFileState> detailStates_;
  bool building_ = false;
};

}  // namespace quorrel
