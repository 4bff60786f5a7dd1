/*
 * Turns a scan into plain data that tests can compare, and lets a test play the part of the walk.
 * drain() reads a fresh stream to its end, and DrainedScan derives its views from the stored
 * events on each call. ScriptedEnumerator sits at the other end: it hands out prepared steps and
 * remembers how each entry was settled, with one mutex guarding script, counter and settlements.
 */
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <deque>
#include <functional>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/ScanEvent.h"
#include "core/scanner/Scanner.h"

namespace quorrel::testing {

// Everything one scan delivered, read to the end, and the result stored beside it.
struct DrainedScan {
  std::vector<ScanEvent> events;
  std::optional<ScanTerminalResult> result;

  std::vector<ScanRecord> records() const {
    std::vector<ScanRecord> all;
    for (const ScanEvent& event : events) {
      if (const auto* batch = std::get_if<std::vector<ScanRecord>>(&event)) {
        all.insert(all.end(), batch->begin(), batch->end());
      }
    }
    return all;
  }
  std::vector<ScanDirectoryCompletion> completions() const {
    std::vector<ScanDirectoryCompletion> all;
    for (const ScanEvent& event : events) {
      if (const auto* batch = std::get_if<std::vector<ScanDirectoryCompletion>>(&event)) {
        all.insert(all.end(), batch->begin(), batch->end());
      }
    }
    return all;
  }
  // The last two events must be progress and then finished. With fewer than two events the
  // unsigned subtraction wraps and at() throws; any other kind of event in that place makes
  // std::get throw.
  const ScanProgress& finalProgress() const { return std::get<ScanProgress>(events.at(events.size() - 2)); }
  // One letter per event: b batch, c completions, u unreadable, p progress, f finished.
  std::string shape() const {
    std::string letters;
    for (const ScanEvent& event : events) {
      // The letter is picked by position in the variant, so this string must follow the order of
      // ScanEvent's alternatives. One batch, one list of completions, progress and the end read
      // "bcpf".
      letters += "bcupf"[event.index()];
    }
    return letters;
  }
};

inline DrainedScan drain(const Scanner& scanner) {
  ScanEventStream stream = scanner.events(false);
  ScanEventIterator iterator = stream.makeIterator();
  DrainedScan drained;
  while (auto event = iterator.next()) {
    drained.events.push_back(std::move(*event));
  }
  drained.result = stream.terminalResult();
  return drained;
}

// A walk that hands out the steps it was given, then `finished`; records how each entry was
// settled. `onStep`, when set, runs before each step is handed out (with its index).
class ScriptedEnumerator final : public FilesystemEnumerating {
 public:
  void setSteps(std::vector<OrderedFilesystemEnumerationStep> steps) {
    std::lock_guard lock(mutex_);
    steps_.assign(std::make_move_iterator(steps.begin()), std::make_move_iterator(steps.end()));
  }

  OrderedFilesystemEnumerationStep next(const std::stop_token&) override {
    std::lock_guard lock(mutex_);
    // The callback runs with mutex_ held, so it must not call setSteps() or settlements() on this
    // object: the mutex is not recursive.
    if (onStep) {
      onStep(handedOut_);
    }
    // Finished steps are counted too. After a script of two steps the third call passes index 2 to
    // onStep and returns EnumerationFinished, as does each later call until new steps are set.
    ++handedOut_;
    if (steps_.empty()) {
      return EnumerationFinished{};
    }
    OrderedFilesystemEnumerationStep step = std::move(steps_.front());
    steps_.pop_front();
    return step;
  }

  void settleCurrentEntry(const std::stop_token&, bool descend, bool tracksCompletion,
                          std::optional<HardlinkID> filesystemIdentity) override {
    std::lock_guard lock(mutex_);
    settlements_.push_back({descend, tracksCompletion, filesystemIdentity});
  }

  std::vector<EntrySettlement> settlements() const {
    std::lock_guard lock(mutex_);
    return settlements_;
  }

  std::function<void(std::size_t index)> onStep;

 private:
  mutable std::mutex mutex_;
  std::deque<OrderedFilesystemEnumerationStep> steps_;
  std::size_t handedOut_ = 0;
  std::vector<EntrySettlement> settlements_;
};

// A made-up lstat record for scripted entries.
inline struct stat fakeStat(mode_t type, std::uint64_t device, std::uint64_t inode, std::int64_t blocks = 0,
                            nlink_t links = 1) {
  // Zeroed first, so fields not set below, st_size among them, read as 0. st_blocks counts units
  // of 512 bytes: 8 blocks stand for 4096 bytes.
  struct stat statBuffer {};
  statBuffer.st_mode = type | 0644;
  statBuffer.st_dev = device;
  statBuffer.st_ino = inode;
  statBuffer.st_blocks = blocks;
  statBuffer.st_nlink = links;
  statBuffer.st_mtim = {1'700'000'000, 500'000'000};
  return statBuffer;
}

inline FilesystemEnumerationEntry scriptedEntry(std::string path, const struct stat& statBuffer) {
  return FilesystemEnumerationEntry{std::move(path), statBuffer, std::nullopt, std::nullopt};
}

}  // namespace quorrel::testing
