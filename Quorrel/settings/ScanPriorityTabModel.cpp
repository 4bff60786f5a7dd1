/*
 * Keeps the list of priority folders in step with the defaults and finds out in the background
 * whether each folder is there. An edit builds a new list and hands it to store(); the resulting
 * notification runs reload(), which reads the list again, prunes what belonged to removed folders,
 * emits changed and starts a new round of checks. Rounds are numbered by availabilityCheck_, so
 * late answers from an older round are ignored.
 */
#include "Quorrel/settings/ScanPriorityTabModel.h"

#include <algorithm>
#include <utility>

#include "Quorrel/preferences/SettingsNotifications.h"
#include "Quorrel/preferences/SettingsStore.h"
#include "Quorrel/settings/SettingsTabFileCall.h"
#include "platform/fs/FileStat.h"

namespace quorrel {

std::shared_ptr<ScanPriorityTabModel> ScanPriorityTabModel::make(Services services) {
  // The first check needs weak_from_this(), which is empty until a shared_ptr owns the object, so
  // it can't run in the constructor.
  std::shared_ptr<ScanPriorityTabModel> model(new ScanPriorityTabModel(std::move(services)));
  model->checkAvailability();
  return model;
}

ScanPriorityTabModel::ScanPriorityTabModel(Services services)
    : services_(std::move(services)), paths_(SettingsStore::scanPriorityPaths(*services_.defaults)) {
  pathsChanged_ = NotificationCenter::defaultCenter().addObserver(
      std::string(settings_notifications::scanPriorityPathsChanged), [this](const Notification&) { reload(); });
}

std::vector<ScanPriorityPathRow> ScanPriorityTabModel::rows() const {
  std::vector<ScanPriorityPathRow> rows;
  for (std::size_t index = 0; index < paths_.size(); ++index) {
    rows.push_back({index, paths_[index]});
  }
  return rows;
}

std::optional<bool> ScanPriorityTabModel::isAvailable(const std::string& path) const {
  const auto known = availability_.find(path);
  return known != availability_.end() ? std::optional(known->second) : std::nullopt;
}

void ScanPriorityTabModel::checkAvailability() {
  ++availabilityCheck_;
  checkAvailability(availabilityCheck_, paths_, 0);
}

// One folder at a time, each under its own deadline, so that one hung folder costs one worker;
// a newer check ends an older one.
void ScanPriorityTabModel::checkAvailability(std::uint64_t check, std::vector<std::string> paths, std::size_t next) {
  if (next >= paths.size()) {
    return;
  }
  // Copied out first because the list itself moves into the reply below.
  std::string path = paths[next];
  callFileSystemForSettingsTab(
      weak_from_this(), services_.clock, availabilityDeadlineSeconds, services_.mainQueue,
      [path] {
        // Links are followed, so a link to a folder counts as available, while a plain file
        // doesn't.
        const auto status = statPath(path, FollowLinks::yes);
        return status && status->isDirectory();
      },
      [check, paths = std::move(paths), next](ScanPriorityTabModel& model, std::optional<bool> isDirectory) mutable {
        // If round 3 is waiting when reload() starts round 4, its answer is dropped here and its
        // remaining folders are not asked.
        if (check != model.availabilityCheck_) {
          return;
        }
        const bool available = isDirectory.value_or(false);
        // An unknown folder compares unequal to false as well as true, so a first "unavailable" is
        // recorded and announced; a repeated answer emits nothing.
        if (model.isAvailable(paths[next]) != available) {
          model.availability_.insert_or_assign(paths[next], available);
          model.changed.emit();
        }
        model.checkAvailability(check, std::move(paths), next + 1);
      });
}

void ScanPriorityTabModel::select(std::optional<std::string> path) {
  if (path == selectedPath_) {
    return;
  }
  selectedPath_ = std::move(path);
  changed.emit();
}

void ScanPriorityTabModel::addDirectories(const std::vector<std::string>& chosen) {
  const std::vector<std::string> before = paths_;
  std::vector<std::string> combined = paths_;
  combined.insert(combined.end(), chosen.begin(), chosen.end());
  // Normalised before the search, so that the selected path has the spelling that gets stored;
  // reload() drops a selection it can't find in the list. With A and B listed and B and C chosen,
  // C becomes selected. If nothing is new, the selection stays.
  combined = SettingsStore::normalizedScanPriorityPaths(combined);
  const auto firstNew = std::ranges::find_if(
      combined, [&before](const std::string& path) { return std::ranges::find(before, path) == before.end(); });
  if (firstNew != combined.end()) {
    selectedPath_ = *firstNew;
  }
  store(std::move(combined));
}

std::string_view ScanPriorityTabModel::removeHelp() const {
  return canRemove() ? "Remove Priority Directory \u2014 stop prioritizing the selected folder"
                     : "Remove Priority Directory \u2014 select a row first";
}

void ScanPriorityTabModel::removeSelected() {
  if (!selectedPath_) {
    return;
  }
  std::vector<std::string> kept = paths_;
  std::erase(kept, *selectedPath_);
  selectedPath_.reset();
  store(std::move(kept));
}

bool ScanPriorityTabModel::canMove(int offset) const {
  if (!selectedPath_ || (offset != -1 && offset != 1)) {
    return false;
  }
  const auto found = std::ranges::find(paths_, *selectedPath_);
  if (found == paths_.end()) {
    return false;
  }
  const auto target = (found - paths_.begin()) + offset;
  // The arithmetic is signed: index 0 moved by -1 gives -1 and is refused rather than wrapping. In
  // a list of three, index 2 moved by +1 gives 3 and is refused too.
  return target >= 0 && target < static_cast<std::ptrdiff_t>(paths_.size());
}

void ScanPriorityTabModel::moveSelected(int offset) {
  if (!canMove(offset)) {
    return;
  }
  std::vector<std::string> moved = paths_;
  // canMove() has established that the path is listed and the target in range. The selection is
  // kept by path, so it follows the folder to its new place.
  const auto index = std::ranges::find(moved, *selectedPath_) - moved.begin();
  std::swap(moved[static_cast<std::size_t>(index)], moved[static_cast<std::size_t>(index + offset)]);
  store(std::move(moved));
}

// The store's announcement brings the list back through reload().
void ScanPriorityTabModel::store(std::vector<std::string> paths) {
  paths_ = std::move(paths);
  SettingsStore::setScanPriorityPaths(paths_, *services_.defaults);
}

void ScanPriorityTabModel::reload() {
  paths_ = SettingsStore::scanPriorityPaths(*services_.defaults);
  if (selectedPath_ && std::ranges::find(paths_, *selectedPath_) == paths_.end()) {
    selectedPath_.reset();
  }
  // A folder that is removed and later added again starts as unknown, not with its old answer.
  std::erase_if(availability_,
                [this](const auto& entry) { return std::ranges::find(paths_, entry.first) == paths_.end(); });
  // Emitted before the checks, so the new list shows at once with the answers already known for
  // folders that stayed.
  changed.emit();
  checkAvailability();
}

}  // namespace quorrel
