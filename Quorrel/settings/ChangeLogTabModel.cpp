/*
 * Holds the shown interval and buffer size as working copies, read from the store once at
 * construction. A choice arrives as an index into a table, replaces the working copy and is then
 * written out. The index getters go the other way and search the same tables for the current
 * value.
 */
#include "Quorrel/settings/ChangeLogTabModel.h"

#include <algorithm>
#include <utility>

#include <fmt/format.h>

#include "Quorrel/preferences/SettingsStore.h"

namespace quorrel {
namespace {

// Compares exactly, without rounding to the nearest entry: 0.5 gives index 2 in `intervals`, while
// a stored 0.3 gives nothing.
template <class Value, std::size_t count>
std::optional<std::size_t> changeLogChoiceOf(const std::array<Value, count>& choices, Value value) {
  const auto found = std::ranges::find(choices, value);
  return found == choices.end() ? std::nullopt : std::optional<std::size_t>(found - choices.begin());
}

}  // namespace

ChangeLogTabModel::ChangeLogTabModel(std::shared_ptr<UserDefaults> defaults)
    : defaults_(std::move(defaults)),
      interval_(SettingsStore::changeLogInterval(*defaults_)),
      bufferSize_(SettingsStore::changeLogBufferSize(*defaults_)) {}

std::optional<std::size_t> ChangeLogTabModel::intervalChoice() const { return changeLogChoiceOf(intervals, interval_); }
std::optional<std::size_t> ChangeLogTabModel::sizeChoice() const { return changeLogChoiceOf(sizes, bufferSize_); }

void ChangeLogTabModel::chooseInterval(std::size_t choice) {
  // The bounds test has to come first: with five entries, index 5 returns here before the table is
  // read.
  if (choice >= intervals.size() || intervals[choice] == interval_) {
    return;
  }
  interval_ = intervals[choice];
  SettingsStore::setChangeLogInterval(interval_, *defaults_);
}

void ChangeLogTabModel::chooseSize(std::size_t choice) {
  if (choice >= sizes.size() || sizes[choice] == bufferSize_) {
    return;
  }
  bufferSize_ = sizes[choice];
  SettingsStore::setChangeLogBufferSize(bufferSize_, *defaults_);
}

std::string ChangeLogTabModel::intervalTitle(double seconds) { return fmt::format("{:.1f} s", seconds); }
std::string ChangeLogTabModel::sizeTitle(std::int64_t entries) { return fmt::format("{} entries", entries); }

}  // namespace quorrel
