#include "platform/defaults/UserDefaults.h"

#include <atomic>
#include <mutex>
#include <utility>

#include "platform/defaults/DefaultsFile.h"
#include "platform/dispatch/SerialQueue.h"
#include "platform/fs/FilePath.h"
#include "platform/log/Logger.h"

namespace quorrel {
namespace {

const Logger& defaultsLog() {
  static const Logger logger("ca.norrick.Quorrel", "UserDefaults");
  return logger;
}

bool isValidDomainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         !hasEmbeddedNul(name);
}

std::string_view damageReason(DefaultsFile::Damage damage) {
  switch (damage) {
    case DefaultsFile::Damage::notRegularFile: return "it is not a regular file";
    case DefaultsFile::Damage::tooLarge: return "it is larger than 16 MiB";
    case DefaultsFile::Damage::nestedTooDeeply: return "it nests values too deeply";
    case DefaultsFile::Damage::unparseable: return "it is not a settings file Quorrel can read";
    case DefaultsFile::Damage::invalidText: return "it holds bytes that are not UTF-8 text";
    case DefaultsFile::Damage::unreadableEntries: break;
  }
  return "some of its entries are not settings Quorrel can read";
}

std::uint64_t nextInstanceNumber() {
  static std::atomic<std::uint64_t> next{1};
  return next.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

struct UserDefaults::State {
  State(std::string_view name, UserDefaultsStorage where)
      : domainName(name), storage(std::move(where)), writer("quorrel.defaults." + domainName) {}

  const std::string domainName;
  const UserDefaultsStorage storage;
  std::optional<DefaultsFile> file;  // nothing while the domain lives in memory only

  mutable std::mutex mutex;
  DefaultsDictionary values;
  DefaultsDictionary registered;
  bool hasUnsavedChanges = false;
  bool isSaveScheduled = false;
  bool lastSaveFailed = false;
  DelayedTask scheduledSave;
  std::optional<UserDefaultsLoadProblem> loadProblem;  // set once, when the file is read

  SerialQueue writer;  // saves and removals of the file, in the order they were asked for

  // Under `mutex`: notes a change and, unless one is pending, schedules the save that will
  // carry it.
  static void noteChangeLocked(const std::shared_ptr<State>& state) {
    if (!state->file) {
      return;
    }
    state->hasUnsavedChanges = true;
    if (state->isSaveScheduled) {
      return;
    }
    state->isSaveScheduled = true;
    state->scheduledSave = state->storage.clock->scheduleAfter(
        state->storage.writeDelay, [state] { state->writer.post([state] { state->saveScheduled(); }); });
  }

  // On the writer queue, when the delay of the scheduled save has passed.
  void saveScheduled() {
    {
      std::lock_guard lock(mutex);
      isSaveScheduled = false;
    }
    save();
  }

  // On the writer queue.
  void save() {
    DefaultsDictionary snapshot;
    {
      std::lock_guard lock(mutex);
      if (!hasUnsavedChanges) {
        return;
      }
      snapshot = values;
      hasUnsavedChanges = false;
    }
    const auto written = file->write(snapshot);
    std::lock_guard lock(mutex);
    if (!written) {
      hasUnsavedChanges = true;
      if (!lastSaveFailed) {
        defaultsLog().error("could not save the settings of {} ({}): {}; they are kept in memory",
                            logPublic(domainName), logPublic(written.error().code()),
                            logPrivate(written.error().path));
      }
    } else if (lastSaveFailed) {
      defaultsLog().notice("the settings of {} are saved again", logPublic(domainName));
    }
    lastSaveFailed = !written;
  }

  void removeFile() {
    if (auto removed = file->remove(); !removed) {
      defaultsLog().error("could not remove the settings file of {} ({})", logPublic(domainName),
                          logPublic(removed.error().code()));
    }
  }

  // Reads the file; true when the readable values of a damaged file are to be saved cleanly.
  bool load() {
    auto contents = file->read();
    if (!contents || contents->damage == DefaultsFile::Damage::notRegularFile) {
      const std::string reason = contents ? std::string(damageReason(*contents->damage))
                                          : "it could not be read (" + std::string(contents.error().code()) + ")";
      defaultsLog().error("could not read the settings of {} ({}): they are kept in memory only",
                          logPublic(domainName), logPublic(contents ? "not_regular_file" : contents.error().code()));
      loadProblem = UserDefaultsLoadProblem{UserDefaultsLoadProblem::Outcome::notRead, file->path(), std::nullopt,
                                            reason};
      file.reset();
      return false;
    }
    values = std::move(contents->values);
    if (!contents->damage) {
      return false;
    }
    defaultsLog().error("the settings file of {} was damaged ({}); it is kept as {} and its readable values are used",
                        logPublic(domainName), logPublic(damageReason(*contents->damage)),
                        logPrivate(file->corruptPath()));
    loadProblem = UserDefaultsLoadProblem{
        values.empty() ? UserDefaultsLoadProblem::Outcome::reset : UserDefaultsLoadProblem::Outcome::partlyReset,
        file->path(), file->corruptPath(), std::string(damageReason(*contents->damage))};
    return !values.empty();
  }
};

std::shared_ptr<UserDefaults> UserDefaults::open(std::string_view domainName, UserDefaultsStorage storage) {
  if (!isValidDomainName(domainName)) {
    return nullptr;
  }
  auto state = std::make_shared<State>(domainName, std::move(storage));
  if (state->storage.directory) {
    state->file.emplace(appendPathComponent(*state->storage.directory, state->domainName + ".json"));
  }
  if (state->file && state->load()) {
    std::lock_guard lock(state->mutex);
    State::noteChangeLocked(state);
  }
  return std::shared_ptr<UserDefaults>(new UserDefaults(std::move(state)));
}

UserDefaults::UserDefaults(std::shared_ptr<State> state) : state_(std::move(state)), instanceNumber_(nextInstanceNumber()) {}

UserDefaults::~UserDefaults() {
  state_->scheduledSave.cancel();
  if (state_->file) {
    synchronize();
  }
}

const std::string& UserDefaults::domainName() const { return state_->domainName; }

std::shared_ptr<UserDefaults> UserDefaults::openSuite(std::string_view domainName) const {
  return open(domainName, state_->storage);
}

std::optional<DefaultsValue> UserDefaults::object(std::string_view key) const {
  std::lock_guard lock(state_->mutex);
  for (const DefaultsDictionary* domain : {&state_->values, &state_->registered}) {
    if (auto found = domain->find(std::string(key)); found != domain->end()) {
      return found->second;
    }
  }
  return std::nullopt;
}

std::vector<std::string> UserDefaults::keys() const {
  std::lock_guard lock(state_->mutex);
  std::vector<std::string> keys;
  for (const auto& [key, value] : state_->values) {
    keys.push_back(key);
  }
  for (const auto& [key, value] : state_->registered) {
    if (!state_->values.contains(key)) {
      keys.push_back(key);
    }
  }
  return keys;
}

std::optional<bool> UserDefaults::boolValue(std::string_view key) const {
  auto value = object(key);
  return value ? value->boolValue() : std::nullopt;
}

std::optional<std::int64_t> UserDefaults::integerValue(std::string_view key) const {
  auto value = object(key);
  return value ? value->integerValue() : std::nullopt;
}

std::optional<double> UserDefaults::doubleValue(std::string_view key) const {
  auto value = object(key);
  return value ? value->doubleValue() : std::nullopt;
}

std::optional<std::string> UserDefaults::stringValue(std::string_view key) const {
  auto value = object(key);
  const std::string* text = value ? value->stringValue() : nullptr;
  return text ? std::optional<std::string>(*text) : std::nullopt;
}

void UserDefaults::set(std::string_view key, DefaultsValue value) {
  std::lock_guard lock(state_->mutex);
  state_->values.insert_or_assign(std::string(key), std::move(value));
  State::noteChangeLocked(state_);
}

void UserDefaults::remove(std::string_view key) {
  std::lock_guard lock(state_->mutex);
  if (state_->values.erase(std::string(key)) > 0) {
    State::noteChangeLocked(state_);
  }
}

void UserDefaults::registerDefaults(const DefaultsDictionary& values) {
  std::lock_guard lock(state_->mutex);
  for (const auto& [key, value] : values) {
    state_->registered.insert_or_assign(key, value);
  }
}

void UserDefaults::removePersistentDomain() {
  std::lock_guard lock(state_->mutex);
  state_->values.clear();
  state_->hasUnsavedChanges = false;
  if (state_->file) {
    state_->writer.post([state = state_] { state->removeFile(); });
  }
}

bool UserDefaults::synchronize() {
  if (!state_->file) {
    return false;
  }
  state_->writer.sync([this] { state_->save(); });
  std::lock_guard lock(state_->mutex);
  return !state_->hasUnsavedChanges;
}

std::optional<std::string> UserDefaults::filePath() const {
  return state_->file ? std::optional(state_->file->path()) : std::nullopt;
}

std::optional<UserDefaultsLoadProblem> UserDefaults::loadProblem() const {
  std::lock_guard lock(state_->mutex);
  return state_->loadProblem;
}

}  // namespace quorrel
