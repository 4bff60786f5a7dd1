#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <utility>

#include "Quorrel/duplicates/DuplicateAnalysisViewModel.h"
#include "platform/observation/ObservationToken.h"

class QComboBox;
class QHBoxLayout;
class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;

namespace quorrel {

class DuplicateCompletenessChip;
class DuplicateResultsPane;

// The whole content of a Verified Duplicates window: the header with the minimum size and the
// start or cancel button, the "Search in" row of roots, and the state the model names (a message
// card, the introduction, the running status or the results). Draws the model and forwards the
// user's choices to it.
class DuplicateAnalysisView final : public QWidget {
 public:
  explicit DuplicateAnalysisView(std::shared_ptr<DuplicateAnalysisViewModel> model, QWidget* parent = nullptr);

  const std::shared_ptr<DuplicateAnalysisViewModel>& model() const { return model_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  QWidget* makeHeader();
  QWidget* makeRootBar();
  QWidget* makeMessageCard();
  QWidget* makeIntroduction();
  QWidget* makeRunningStatus();
  void render();
  void renderHeader();
  void renderRootBar();
  void renderContent();
  void pressStart();
  void showRevealError();

  std::shared_ptr<DuplicateAnalysisViewModel> model_;
  ObservationToken modelChanges_;

  QWidget* notAnalyzedBadge_ = nullptr;
  DuplicateCompletenessChip* completenessChip_ = nullptr;
  QComboBox* minimumSize_ = nullptr;
  QPushButton* startButton_ = nullptr;
  QPushButton* cancelButton_ = nullptr;
  QHBoxLayout* chips_ = nullptr;
  QToolButton* addVolume_ = nullptr;
  QStackedWidget* content_ = nullptr;
  QWidget* messageCard_ = nullptr;
  QLabel* cardSymbol_ = nullptr;
  QLabel* cardTitle_ = nullptr;
  QLabel* cardMessage_ = nullptr;
  QWidget* introduction_ = nullptr;
  QPushButton* introStart_ = nullptr;
  QWidget* running_ = nullptr;
  QLabel* phase_ = nullptr;
  QLabel* visited_ = nullptr;
  QLabel* read_ = nullptr;
  DuplicateResultsPane* results_ = nullptr;
  bool showingRevealError_ = false;
  std::optional<std::pair<Uuid, DuplicateAnalysisJobState>> chipJob_;
};

}  // namespace quorrel
