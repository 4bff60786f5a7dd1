#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QPointer>
#include <QScrollArea>

#include "Quorrel/storage/LocalSnapshotInspectorPresentation.h"
#include "Quorrel/storage/LocalSnapshotPurgeState.h"
#include "Quorrel/storage/StorageAccountingSummaryContent.h"
#include "Quorrel/storage/ui/LocalSnapshotInspectorSheet.h"
#include "Quorrel/storage/ui/StorageEvidenceList.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/random/Uuid.h"

class QVBoxLayout;

namespace quorrel {

class StorageAccountingBar;
class StorageAccountingBarUnavailableView;
class StorageAccountingStatusView;
class StorageMetricCards;

// What the storage page needs from the app around it rather than from the dashboard.
struct StorageDashboardEnvironment {
  StorageEvidenceActions evidence = {};
  bool purgeCapabilityAvailable = true;                        // false in the app-store build
  std::function<bool()> operatingSystemTested = {};            // none: not tested
  std::function<void(std::string_view anchor)> openHelp = {};  // opens a topic of the app's help book
  std::string currentUserHome = {};                            // never listed among other users' homes
};

// The storage accounting page, once a result exists, in one scrolling column: the status, the
// banner of a band picked on the treemap, the capacity bar (or why there is none), the six reading
// cards, other users' homes, what other used space can hold, the local restore points, and the
// evidence and limitations. It owns the restore points inspector, a window-modal sheet that
// follows the page's purge state while open.
class StorageAccountingSummaryView final : public QScrollArea {
 public:
  struct Inputs {
    StorageAccountingResult result = {};
    std::optional<std::string> selectedBandID = {};
    std::optional<LocalSnapshotInventory> localSnapshotInventory = {};
    LocalSnapshotPurgeState localSnapshotPurgeState = {};
    std::optional<ScanCoverageSnapshot> scanCoverage = {};
    std::optional<Uuid> deletingSnapshotID = {};
    bool canRescan = false;
  };
  struct Actions {
    std::function<void(std::optional<std::string>)> selectBand = {};
    std::function<void(LocalSnapshotInventory)> purgeLocalRestorePoints = {};
    std::function<void(const Uuid&, LocalSnapshotInventory)> deleteLocalRestorePoint = {};
  };

  StorageAccountingSummaryView(std::shared_ptr<UserDefaults> defaults, StorageDashboardEnvironment environment,
                               Actions actions, QWidget* parent = nullptr);
  ~StorageAccountingSummaryView() override;

  void setInputs(Inputs inputs);
  const StorageAccountingSummaryContent& content() const { return content_; }

  // Opens the restore points inspector; nothing without an inventory.
  void showSnapshotInspector();
  LocalSnapshotInspectorSheet* snapshotInspector() const { return inspector_; }
  StorageMetricCards* metricCards() const { return cards_; }

 private:
  QWidget* makeBanner(const StorageAccountingSummaryContent::Banner& banner);
  // A place in the column for a section that is rebuilt when its content changes; hidden empty.
  QWidget* makeSlot();
  static void fillSlot(QWidget* slot, QWidget* section);
  LocalSnapshotInspectorState inspectorState() const;

  StorageDashboardEnvironment environment_;
  Actions actions_;
  Inputs inputs_;
  StorageAccountingSummaryContent content_;
  QVBoxLayout* column_;
  StorageAccountingStatusView* status_;
  QWidget* bannerSlot_;
  StorageAccountingBar* bar_;
  StorageAccountingBarUnavailableView* barUnavailable_;
  StorageMetricCards* cards_;
  QWidget* otherUserHomesSlot_;
  QWidget* otherUsedSpaceSlot_;
  QWidget* restorePointsSlot_;
  StorageEvidenceList* evidence_;
  QPointer<LocalSnapshotInspectorSheet> inspector_;
  bool operatingSystemTested_ = false;  // asked when the inspector opens
  bool built_ = false;
};

}  // namespace quorrel
