#pragma once

#include <functional>
#include <optional>

#include <QScrollArea>

#include "Quorrel/coverageviews/ScanCoveragePresentation.h"
#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"
#include "Quorrel/coverageviews/UnreadableItemsEnvironmentActions.h"
#include "Quorrel/viewer/browsers/ItemInspectorPresentation.h"

namespace quorrel {

// The ready inspector: a scrolling column of the header, the everyday actions, the scan's
// coverage behind a disclosure, the Read-Only Mode note, one card per section and the file
// actions. It decides nothing: every text and enablement comes from the presentation, and a
// pressed enabled button hands its descriptor to `onAction`.
class ItemInspectorView final : public QScrollArea {
 public:
  struct Inputs {
    ItemInspectorPresentation presentation;
    std::optional<ScanCoveragePresentation> scanCoverage;
    std::optional<SecondaryCompletenessStatus> completenessStatus;
    UnreadableItemsEnvironmentActions unreadableItemsActions;
  };
  using ActionHandler = std::function<void(const ItemInspectorActionDescriptor&)>;

  ItemInspectorView(Inputs inputs, ActionHandler onAction, QWidget* parent = nullptr);

  static constexpr std::string_view readOnlyNote = "Read-Only Mode is on. Filesystem-changing actions are unavailable.";

 private:
  QWidget* makeHeader();
  QWidget* makePrimaryActions();
  QWidget* makeCoverageDisclosure();
  QWidget* makeReadOnlyNote();
  QWidget* makeSectionCard(const ItemInspectorSection& section);
  QWidget* makeFieldRow(const ItemInspectorField& field);
  QWidget* makeFileActions();
  QWidget* makeActionButton(const ItemInspectorActionDescriptor& action, bool fileAction);

  Inputs inputs_;
  ActionHandler onAction_;
};

}  // namespace quorrel
