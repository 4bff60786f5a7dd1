#pragma once

#include <QDialog>

#include <functional>
#include <string>
#include <string_view>

#include "Quorrel/storage/LocalSnapshotInspectorPresentation.h"
#include "platform/notifications/NotificationCenter.h"

class QVBoxLayout;

namespace quorrel {

// The sheet that lists a volume's local snapshots, restore points first, and offers to delete one
// restore point or all of them. It only asks for confirmation and calls back; whoever owns it runs
// the deletion and feeds the new state back in. Read-Only Mode is asked of its provider and asked
// again whenever the setting changes.
class LocalSnapshotInspectorSheet final : public QDialog {
 public:
  // What the sheet's buttons call. Without openHelp, "Learn More" is disabled.
  struct Actions {
    std::function<void()> purge;
    std::function<void(const Uuid& id)> deleteSnapshot;
    std::function<void(std::string_view helpAnchor)> openHelp;  // HelpRouter::openAnchor in the app
  };
  // Shows a confirmation (title, destructive button, message); true when it was confirmed.
  using Confirm = std::function<bool(const std::string& title, const std::string& button, const std::string& message)>;

  LocalSnapshotInspectorSheet(LocalSnapshotInspectorState state, Actions actions, QWidget* parent = nullptr);

  // Replaces the inventory, purge state and flags (its readOnlyMode is the provider's, not this).
  void setState(LocalSnapshotInspectorState state);

  // Seams for pictures and tests: what tells Read-Only Mode (isReadOnlyModeEnabled() by default),
  // the time ages are counted to, and how a confirmation is asked (a warning box by default).
  void setReadOnlyModeProvider(std::function<bool()> provider);
  void setNow(std::function<Timestamp()> now);
  void setConfirm(Confirm confirm);

  const LocalSnapshotInspectorPresentation& presentation() const { return presentation_; }
  const LocalSnapshotInspectorState& state() const { return state_; }

 private:
  void rebuild();
  QWidget* makeHeader();
  QWidget* makeRow(const LocalSnapshotInspectorPresentation::Row& row);
  void addSection(QVBoxLayout* list, const std::string& title,
                  const std::vector<LocalSnapshotInspectorPresentation::Row>& rows, const std::string& emptyText);

  LocalSnapshotInspectorState state_;
  Actions actions_;
  std::function<bool()> readOnlyMode_;
  std::function<Timestamp()> now_;
  Confirm confirm_;
  LocalSnapshotInspectorPresentation presentation_;
  QWidget* content_ = nullptr;
  NotificationObserverToken safeModeObserver_;
};

}  // namespace quorrel
