/*
 * Builds one of three fixed snapshots from the requested state, shows it in the Unreadable Items
 * window and returns the window's pixels; any other state name is returned as an error before a
 * window exists.
 */
#include "tools/quorrel-ui-shot/UnreadableItemsShot.h"

#include <QApplication>
#include <QCheckBox>
#include <QTableView>

#include "Quorrel/coverageviews/ui/UnreadableItemsWindow.h"

namespace quorrel {

std::expected<QImage, std::string> renderUnreadableItemsShot(const ShotRequest& request) {
  const std::string state = request.state.empty() ? "mixed" : request.state;
  UnreadableItemsSnapshot snapshot;
  if (state == "mixed" || state == "protected-only") {
    snapshot.reportIsAvailable = true;
    snapshot.rows = {{"/root", "Permission denied", true}};
    if (state == "mixed") {
      snapshot.rows.insert(snapshot.rows.begin(),
                           {{"/home/shared/Projects/private-notes", "Permission denied", false},
                            {"/home/shared/Projects/archive.tar", "Input/output error", false}});
    }
    snapshot.expectedSystemRestrictionCount = 1;
    // These counts are taken after the rows are inserted. In the mixed state three rows give 2
    // others and 3 + 2 = 5 observed, while protected-only gives 0 others and 1 observed.
    snapshot.otherCount = static_cast<std::int64_t>(snapshot.rows.size()) - 1;
    snapshot.omittedCount = state == "mixed" ? 2 : 0;
    snapshot.observedCount = static_cast<std::int64_t>(snapshot.rows.size()) + snapshot.omittedCount;
  } else if (state == "count-only") {
    snapshot = UnreadableItemsSnapshot::make(std::nullopt, 14);
  } else {
    return std::unexpected("the Unreadable Items --state is mixed, protected-only or count-only, not " + state);
  }
  const auto settings = UserDefaults::open("quorrel-ui-shot", {});
  UnreadableItemsWindow window(snapshot, "/home/shared", {.reveal = {}, .rescan = {}}, settings);
  if (state == "mixed") {
    window.toggle()->setChecked(true);
  }
  if (const auto size = request.configuration.viewerWindowSize) {
    window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  window.show(snapshot);
  // The toggle was checked above so that the protected row can be shown too. The second row is
  // then added to the selection with Select, which keeps the first one selected.
  if (state == "mixed") {
    window.table()->selectRow(0);
    window.table()->selectionModel()->select(window.table()->model()->index(1, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
  }
  // The show, resize and selection leave events pending, which are handled here before the grab.
  QApplication::processEvents();
  return window.grab().toImage();
}

}  // namespace quorrel
