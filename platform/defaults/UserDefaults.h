#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/defaults/DefaultsValue.h"
#include "platform/dispatch/Clock.h"

namespace quorrel {

// Where a domain lives and how its writes are paced.
struct UserDefaultsStorage {
  // The folder of the domain files; nothing keeps the domain in memory only.
  std::optional<std::string> directory;
  Clock* clock = &Clock::system();
  // Sets within this time of the first unsaved one share one write.
  Clock::Duration writeDelay = std::chrono::milliseconds(500);
};

// What reading a domain's file met when the domain was opened, for telling the user.
struct UserDefaultsLoadProblem {
  enum class Outcome {
    reset,        // nothing in the file could be used: the domain started empty
    partlyReset,  // some entries could not be used and were dropped
    notRead,      // the file could not be read: the domain lives in memory only, the file untouched
  };
  Outcome outcome = Outcome::reset;
  std::string filePath;
  std::optional<std::string> damagedCopyPath;  // where the file's bytes are kept (reset, partlyReset)
  std::string reason;                          // why, as a clause: "it is larger than 16 MiB"

  friend bool operator==(const UserDefaultsLoadProblem&, const UserDefaultsLoadProblem&) = default;
};

// One domain of user settings: typed values by key, kept in the JSON file "<domain>.json" of the
// storage folder, over a registration domain of fallbacks that lives in memory only and is never
// written. Safe to use from any thread.
//
// Reads are served from memory. A set or a removal changes memory at once and schedules a save
// after the storage's write delay on a queue of its own, so a burst of sets (a window frame saved
// on every move) costs one write; the save replaces the file atomically. A folder that cannot be
// written is logged and the domain goes on in memory; the next change tries again.
//
// A file that cannot be parsed (or is larger than 16 MiB, or nests too deeply) is set aside as
// "<domain>.json.corrupt" and the domain starts empty; entries that cannot be read (bytes that
// are not UTF-8 among them) are dropped from the domain, the original file kept aside. A file
// that exists but cannot be read, or is not a regular file (a FIFO, a device), leaves the domain
// in memory only, so it is never overwritten. Each case is told by loadProblem().
class UserDefaults {
 public:
  // The domain named `domainName` in `storage`; nothing when the name cannot be a file name
  // (empty, ".", "..", holding "/" or a NUL byte). Reads the file now.
  static std::shared_ptr<UserDefaults> open(std::string_view domainName, UserDefaultsStorage storage);

  // Saves what is unsaved, waiting for the write.
  ~UserDefaults();
  UserDefaults(const UserDefaults&) = delete;
  UserDefaults& operator=(const UserDefaults&) = delete;

  const std::string& domainName() const;

  // A number given to this object when it was opened and never to another in this process, so
  // that a cache can tell two stores apart without keeping either alive.
  std::uint64_t instanceNumber() const { return instanceNumber_; }

  // Another domain in the same folder, paced alike; nothing for an invalid name.
  std::shared_ptr<UserDefaults> openSuite(std::string_view domainName) const;

  // The stored value, else the registered one, else nothing.
  std::optional<DefaultsValue> object(std::string_view key) const;
  // The value as one kind; nothing when absent or of another kind (DefaultsValue's rules).
  std::optional<bool> boolValue(std::string_view key) const;
  std::optional<std::int64_t> integerValue(std::string_view key) const;
  std::optional<double> doubleValue(std::string_view key) const;
  std::optional<std::string> stringValue(std::string_view key) const;

  // Every key that resolves to a value: the stored ones and the registered ones.
  std::vector<std::string> keys() const;

  void set(std::string_view key, DefaultsValue value);
  void remove(std::string_view key);

  // Fallbacks for absent keys; they replace earlier registrations of the same keys.
  void registerDefaults(const DefaultsDictionary& values);

  // Forgets every stored value of this domain and removes its file (the registration domain
  // stays).
  void removePersistentDomain();

  // Writes any unsaved change now and waits for it; false when it could not be written.
  // It blocks on file-system work: not for the main queue except at termination.
  bool synchronize();

  // The path of the domain file; nothing for a domain in memory only.
  std::optional<std::string> filePath() const;

  // What went wrong reading the file when the domain was opened; nothing when all went well.
  std::optional<UserDefaultsLoadProblem> loadProblem() const;

 private:
  struct State;
  explicit UserDefaults(std::shared_ptr<State> state);

  std::shared_ptr<State> state_;  // shared with the save tasks, which may outlive this object
  std::uint64_t instanceNumber_;
};

}  // namespace quorrel
