#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/UserDefaults.h"
#include "platform/dispatch/Clock.h"
#include "platform/dispatch/Executor.h"
#include "platform/notifications/NotificationCenter.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// One row of the list: its place (from 0) and its folder.
struct ScanPriorityPathRow {
  std::size_t index = 0;
  std::string path;
  friend bool operator==(const ScanPriorityPathRow&, const ScanPriorityPathRow&) = default;
};

// The Scan Order tab: the folders a scan reads first, in order. Every edit stores the whole list
// normalised, and every change of the stored list (this tab's own included) reloads it. Folders
// that are gone stay listed, marked unavailable; whether a folder exists is asked off the main
// queue under a deadline, and one that does not answer in time counts as unavailable.
class ScanPriorityTabModel : public std::enable_shared_from_this<ScanPriorityTabModel> {
 public:
  static constexpr double availabilityDeadlineSeconds = 2;

  struct Services {
    std::shared_ptr<UserDefaults> defaults;
    Executor& mainQueue;
    Clock& clock = Clock::system();
  };

  static std::shared_ptr<ScanPriorityTabModel> make(Services services);
  ScanPriorityTabModel(const ScanPriorityTabModel&) = delete;
  ScanPriorityTabModel& operator=(const ScanPriorityTabModel&) = delete;

  const std::vector<std::string>& paths() const { return paths_; }
  std::vector<ScanPriorityPathRow> rows() const;
  // None until the folder's check answered.
  std::optional<bool> isAvailable(const std::string& path) const;
  // Asks again whether each listed folder exists.
  void checkAvailability();

  const std::optional<std::string>& selectedPath() const { return selectedPath_; }
  void select(std::optional<std::string> path);

  // Appends the chosen folders, in the order chosen, and selects the first one that was new.
  void addDirectories(const std::vector<std::string>& chosen);
  bool canRemove() const { return selectedPath_.has_value(); }
  std::string_view removeHelp() const;
  void removeSelected();
  // Only -1 (earlier) and +1 (later) move.
  bool canMove(int offset) const;
  void moveSelected(int offset);

  ObservationSignal<> changed;

 private:
  explicit ScanPriorityTabModel(Services services);
  void reload();
  void store(std::vector<std::string> paths);
  void checkAvailability(std::uint64_t check, std::vector<std::string> paths, std::size_t next);

  Services services_;
  std::vector<std::string> paths_;
  std::optional<std::string> selectedPath_;
  std::map<std::string, bool> availability_;
  std::uint64_t availabilityCheck_ = 0;
  NotificationObserverToken pathsChanged_;
};

}  // namespace quorrel
