/*
 * Draws the storage window, or the guide opened from it, for one named state. The figures come
 * either from a real walk of the given scan root and a real capacity read, or, with no root, from
 * staged numbers. Both routes end in the same facts and capacity function, which feed a view model
 * and then the window. Loading finishes through a queue that this code drains itself, so the
 * picture depends on when the queue is drained relative to the grab.
 */
#include "tools/quorrel-ui-shot/StorageWindowShot.h"

#include <fts.h>
#include <sys/stat.h>

#include <QApplication>
#include <QToolButton>

#include <algorithm>
#include <set>

#include "Quorrel/storage/StorageCapacityRead.h"
#include "Quorrel/storage/ui/LocalSnapshotInspectorPreview.h"
#include "Quorrel/storage/ui/StorageAccountingGuideDialog.h"
#include "Quorrel/storage/ui/StorageDashboardWindow.h"
#include "platform/dispatch/MainQueue.h"

namespace quorrel {
namespace {

// A decimal gigabyte, not 2^30 bytes: 500 of them make 500,000,000,000 bytes.
constexpr std::int64_t kShotGigabyte = 1'000'000'000;

// What the window's viewer would have measured of a root, and the paths it could not read.
struct StorageShotScan {
  std::int64_t allocatedBytes = 0;
  std::vector<ScanUnreadableObservation> unreadable;
  // Kept apart from the list because the two may differ: the walk raises both together, while the
  // staged volume reports 12 with only two listed.
  std::int64_t unreadableCount = 0;
};

// The root's allocated bytes on its own file system, as a scan of it would find them: hard links
// once, unreadable folders and items listed.
StorageShotScan walkStorageShotRoot(const std::string& root) {
  StorageShotScan scan;
  // Device and inode pairs of the multiply linked files met so far; an inode number alone is
  // unique only within one file system.
  std::set<std::pair<dev_t, ino_t>> links;
  // fts_open wants writable char pointers in a null-terminated array, so the constant root is
  // copied first.
  std::string path = root;
  char* roots[] = {path.data(), nullptr};
  // FTS_PHYSICAL reports symbolic links themselves instead of following them, FTS_XDEV keeps the
  // walk on the root's file system, and FTS_NOCHDIR leaves the process's working directory alone.
  FTS* walk = fts_open(roots, FTS_PHYSICAL | FTS_XDEV | FTS_NOCHDIR, nullptr);
  if (walk == nullptr) {
    return scan;
  }
  while (FTSENT* entry = fts_read(walk)) {
    // This check must come before the status is read, since fts leaves it undefined for FTS_NS
    // entries. The item is recorded with its error and the walk goes on.
    if (entry->fts_info == FTS_DNR || entry->fts_info == FTS_NS || entry->fts_info == FTS_ERR) {
      ++scan.unreadableCount;
      scan.unreadable.push_back(ScanUnreadableObservation::classify(entry->fts_path, entry->fts_errno));
      continue;
    }
    // A directory comes up a second time after its contents; counting that visit would add its
    // blocks twice.
    if (entry->fts_info == FTS_DP) {
      continue;
    }
    const struct stat& status = *entry->fts_statp;
    // Directories are left out of the link check because their link count can exceed one without
    // any hard link. For a file, insert reports false when the pair is already known: one with
    // three links under the root is counted at the first and skipped at the other two.
    if (status.st_nlink > 1 && !S_ISDIR(status.st_mode) && !links.insert({status.st_dev, status.st_ino}).second) {
      continue;
    }
    // st_blocks counts units of 512 bytes whatever the file system's own block size, so 8 blocks
    // add 4096 bytes. Sparse files therefore count for what they occupy, not for their length.
    scan.allocatedBytes += static_cast<std::int64_t>(status.st_blocks) * 512;
  }
  fts_close(walk);
  return scan;
}

// Builds the coverage report that goes with a measured size. One unreadable item or one early
// finding is enough to make the outcome partial; it is complete only when the count is zero and
// the early check is empty.
ScanCoverageSnapshot storageShotCoverage(std::vector<ScanUnreadableObservation> unreadable, std::int64_t count,
                                         std::vector<ScanAccessCheckObservation> earlyCheck) {
  ScanCoverageSnapshot::Fields fields;
  fields.outcome = count > 0 || !earlyCheck.empty() ? ScanCoverageOutcome::partial : ScanCoverageOutcome::complete;
  ScanProgress progress;
  progress.unreadableCount = count;
  fields.bestKnownProgress = progress;
  // Counted from the listed observations, not from the total, so with 12 reported and two listed
  // it can be 2 at most.
  std::int64_t expected = 0;
  for (const ScanUnreadableObservation& observation : unreadable) {
    expected += observation.classification == ScanUnreadableClassification::expectedSystemRestriction ? 1 : 0;
  }
  fields.unreadableReport = ScanUnreadableReport::make(unreadable, count, expected);
  fields.accessPreflightReport.observations = std::move(earlyCheck);
  return ScanCoverageSnapshot(std::move(fields));
}

// The staged viewers: a whole 500 GB volume, with another user's home denied to the scan and a
// second one found closed by the early access check; or a 2 GB folder of it.
StorageDashboardViewerLink::Facts stagedStorageShotFacts(bool wholeVolume) {
  // The folder is staged as fully read, with a zero count and no early findings, so its coverage
  // comes out complete.
  if (!wholeVolume) {
    return {2 * kShotGigabyte, storageShotCoverage({}, 0, {})};
  }
  return {340 * kShotGigabyte,
          storageShotCoverage({ScanUnreadableObservation::classify("/home/alex", EACCES),
                               ScanUnreadableObservation::classify("/root", EACCES)},
                              12,
                              {ScanAccessCheckObservation::make({}, "/home/sam", ScanAccessCheckKind::otherUserHome,
                                                                ScanAccessCheckOutcome::posixDenied, {}, {})})};
}

// The root counts as a mount point when it and its parent lie on different devices. "/" is
// answered first because its parent is itself, so the comparison would say no. If either stat call
// fails, the answer is no.
bool isStorageShotMountPoint(const std::string& root) {
  struct stat own {};
  struct stat parent {};
  return root == "/" || (::stat(root.c_str(), &own) == 0 && ::stat((root + "/..").c_str(), &parent) == 0 &&
                         own.st_dev != parent.st_dev);
}

}  // namespace

std::expected<QImage, std::string> renderStorageWindowShot(const ShotRequest& request) {
  const std::optional<std::string>& scanRoot = request.configuration.scanRoot;
  const std::string state = request.state.empty() ? "whole-volume" : request.state;
  if (state != "whole-volume" && state != "subtree" && state != "restore-points" && state != "loading" &&
      state != "unavailable" && state != "guide") {
    return std::unexpected(
        "the storage window's --state is whole-volume, subtree, restore-points, loading, unavailable or guide, not " +
        state);
  }
  // Linux keeps no restore points; the picture borrows the inspector's staged ones.
  const LocalSnapshotInventory inventory =
      state == "restore-points" ? localSnapshotInspectorPreviewState("two-restore-points")->inventory
                                : LocalSnapshotInventory{};
  // A given root is judged by what it is on disk, whatever the state says. Without one, only
  // "subtree" stages a folder; the other states, such as "loading" and "guide", stage the whole
  // volume.
  const bool wholeVolume = scanRoot ? isStorageShotMountPoint(*scanRoot) : state != "subtree";
  const std::string root = scanRoot.value_or(wholeVolume ? "/" : "/home/user/Projects");
  StorageDashboardViewerLink::Facts facts;
  // Starts out as the real capacity read and is replaced below only when there is no scan root, so
  // real and staged figures are not mixed.
  StorageDashboardFilesystemReader::CapacityRead capacity = [](const StorageCapacityRequest& read,
                                                               const ScanIOControl& control) {
    return readVolumeCapacity(read, control);
  };
  if (scanRoot) {
    const StorageShotScan scan = walkStorageShotRoot(*scanRoot);
    facts = {scan.allocatedBytes, storageShotCoverage(scan.unreadable, scan.unreadableCount, {})};
  } else {
    facts = stagedStorageShotFacts(wholeVolume);
    // The flag is captured by value because the function is moved into the reader. The scope it
    // reports follows the same flag as the staged facts, which keeps the two in agreement.
    capacity = [wholeVolume](const StorageCapacityRequest&, const ScanIOControl&) {
      return StorageCapacityObservation{500 * kShotGigabyte, 120 * kShotGigabyte, 118 * kShotGigabyte, std::nullopt,
                                        wholeVolume ? StorageAccountingScanScope::wholeVolume
                                                    : StorageAccountingScanScope::subtree};
    };
  }
  MainQueue queue;
  auto reader = std::make_shared<StorageDashboardFilesystemReader>(
      std::make_shared<ScanIOBroker>(ScanIOPolicy::protectedTimeout(10), Clock::system()), std::move(capacity),
      [inventory](const std::string&, const ScanIOControl&) { return inventory; });
  auto model = StorageDashboardViewModel::make(
      {queue, std::make_shared<MainQueue>(), reader, {}},
      {root, "", wholeVolume ? ScanRootKind::volume : ScanRootKind::directory},
      {[facts] { return std::optional(facts); }, {}});
  StorageDashboardWindow window(
      model, UserDefaults::open("quorrel-ui-shot", {}),
      {.evidence = {.showUnreadableItems = [](const UnreadableItemsSnapshot&) {}, .openExclusionSettings = {},
                    .rescan = {}},
       .purgeCapabilityAvailable = true,
       .operatingSystemTested = {},
       .openHelp = [](std::string_view) {},
       .currentUserHome = "/home/user"});
  if (const auto size = request.configuration.viewerWindowSize) {
    window.resize(static_cast<int>(size->width), static_cast<int>(size->height));
  }
  // Here the window is shown without present(), the call the other states make before waiting for
  // the load to end.
  if (state == "unavailable") {
    window.show();
  } else {
    window.present(wholeVolume || scanRoot ? std::nullopt : std::optional<std::string>("free"));
    // "loading" skips this wait so that the picture can catch the window before the read is done.
    // Other presented states allow up to 20 seconds and return an error instead of a half-filled
    // picture.
    if (state != "loading" && !queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20))) {
      return std::unexpected("the capacity read did not finish");
    }
  }
  QApplication::processEvents();
  QImage picture;
  if (state == "guide") {
    window.showGuide();
    StorageAccountingGuideDialog* guide = window.guide();
    if (guide == nullptr) {
      return std::unexpected("the guide did not open");
    }
    // The expanded flag is read only for the guide, where it opens each entry.
    if (request.storage.expanded) {
      const std::vector<QToolButton*>& entries = guide->entries();
      std::ranges::for_each(entries, [](QToolButton* entry) { entry->setChecked(true); });
    }
    // Events are processed once more so that the guide's opening and its expanded entries are laid
    // out before the grab.
    QApplication::processEvents();
    picture = guide->grab().toImage();
  } else {
    picture = window.grab().toImage();
  }
  // The picture is already taken, so the result is ignored. Draining lets a load that is still
  // under way, as in "loading", finish while the window, model and queue exist; they are destroyed
  // on return.
  queue.drainUntil([&] { return !*model->isLoading; }, std::chrono::seconds(20));
  return picture;
}

}  // namespace quorrel
