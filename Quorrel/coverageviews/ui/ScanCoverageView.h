#pragma once

#include <optional>
#include <string>

#include <QLocale>
#include <QWidget>

#include "Quorrel/coverageviews/ScanCoverageViewState.h"
#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"
#include "Quorrel/coverageviews/UnreadableItemsEnvironmentActions.h"

class QAbstractButton;
class QPushButton;
class QVBoxLayout;

namespace quorrel {

// The coverage report of one scan on screen: a header with the overall severity, the observed
// facts, the filesystem boundaries not crossed, the unreadable paths with a button to list them,
// and suggested next steps. Shown in the status bar's popover (scrolling, at most 440 by 560) and
// in the item inspector (never scrolling, at most 720 wide). Changes nothing but whether its
// boundary list is expanded; a new report means a new view.
class ScanCoverageView final : public QWidget {
 public:
  enum class DisplayMode { compactPopover, inspectorSection };

  struct SnapshotDetail {
    std::optional<std::string> updatedAtText;
    std::optional<std::string> degradationReason;

    friend bool operator==(const SnapshotDetail&, const SnapshotDetail&) = default;
  };

  struct Arguments {
    DisplayMode displayMode = DisplayMode::compactPopover;
    std::optional<SecondaryCompletenessStatus> completenessStatus;
    std::optional<SnapshotDetail> snapshotDetail;
    UnreadableItemsEnvironmentActions unreadableItemsActions;
    QLocale locale;  // groups the counts
  };

  ScanCoverageView(const ScanCoveragePresentation& presentation, Arguments arguments, QWidget* parent = nullptr);

  const ScanCoverageViewState& state() const { return state_; }
  bool filesystemBoundariesExpanded() const { return boundariesExpanded_; }
  void setFilesystemBoundariesExpanded(bool expanded);
  // The unreadable section's button; none when there is no unreadable path.
  QPushButton* unreadableItemsButton() const { return unreadableButton_; }

 private:
  QWidget* makeContent();
  QWidget* makeHeader(QWidget* parent);
  QWidget* makeFacts(QWidget* parent);
  QWidget* makeBoundaries(QWidget* parent);
  void buildBoundaryList();
  QWidget* makeUnreadable(QWidget* parent);
  QWidget* makeRemediation(QWidget* parent);
  QString grouped(std::int64_t count) const;

  ScanCoverageViewState state_;
  Arguments arguments_;
  bool boundariesExpanded_ = false;
  QAbstractButton* boundaryToggle_ = nullptr;
  QWidget* boundaryBody_ = nullptr;
  QPushButton* unreadableButton_ = nullptr;
};

}  // namespace quorrel
