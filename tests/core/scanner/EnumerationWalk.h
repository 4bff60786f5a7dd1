#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "core/index/tree/HardlinkID.h"
#include "core/scanner/DirectoryReading.h"
#include "core/scanner/EntrySettlePolicy.h"
#include "core/scanner/FastLocalFilesystemEnumerator.h"
#include "core/scanner/FilesystemEnumerating.h"
#include "core/scanner/FilesystemPathNamespace.h"
#include "core/scanner/OrderedFilesystemEnumerator.h"
#include "platform/fs/FilePath.h"

// Drives either enumerator over a real tree the way the scanner does, and records what it handed
// out in a form that does not depend on the order of siblings.
namespace quorrel::testing {

// The fields of an lstat record that two walks of an unchanged tree agree on (not the access
// time: listing a directory may update it).
struct StatSummary {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  unsigned mode = 0;
  std::uint64_t linkCount = 0;
  std::int64_t size = 0;
  std::int64_t blocks = 0;
  std::int64_t modificationSeconds = 0;
  std::int64_t modificationNanoseconds = 0;

  static StatSummary of(const struct stat& statBuffer) {
    return {statBuffer.st_dev,     statBuffer.st_ino,    statBuffer.st_mode,
            statBuffer.st_nlink,   statBuffer.st_size,   statBuffer.st_blocks,
            statBuffer.st_mtim.tv_sec, statBuffer.st_mtim.tv_nsec};
  }
  friend auto operator<=>(const StatSummary&, const StatSummary&) = default;
};

struct EntryRecord {
  std::string path;
  std::optional<StatSummary> stat;
  std::optional<int> statError;
  friend auto operator<=>(const EntryRecord&, const EntryRecord&) = default;
};

struct CompletionRecord {
  HardlinkID identity;
  std::int64_t representedNodeCount = 0;
  friend auto operator<=>(const CompletionRecord&, const CompletionRecord&) = default;
};

struct IssueRecord {
  std::string path;
  int errorNumber = 0;
  std::string operation;
  friend auto operator<=>(const IssueRecord&, const IssueRecord&) = default;
};

// Everything a walk handed out, paths mapped into the selected namespace. The same item handed
// out twice counts once among the entries (an unreadable directory is); a directory completed
// twice is a failure.
struct WalkLog {
  std::set<EntryRecord> entries;
  std::map<std::string, CompletionRecord> completions;
  std::set<IssueRecord> issues;
  std::size_t terminalStepIndex = 0;  // the variant index of the step that ended the walk
  std::vector<OrderedFilesystemEnumerationStep> steps;  // in the order handed out

  friend bool operator==(const WalkLog& left, const WalkLog& right) {
    return std::tie(left.entries, left.completions, left.issues, left.terminalStepIndex) ==
           std::tie(right.entries, right.completions, right.issues, right.terminalStepIndex);
  }
};

inline void PrintTo(const WalkLog& log, std::ostream* out) {
  *out << "\n  entries:";
  for (const auto& entry : log.entries) {
    *out << "\n    " << entry.path << (entry.stat ? " stat" : "")
         << (entry.statError ? " errno " + std::to_string(*entry.statError) : "");
  }
  *out << "\n  completions:";
  for (const auto& [path, completion] : log.completions) {
    *out << "\n    " << path << " count " << completion.representedNodeCount;
  }
  *out << "\n  issues:";
  for (const auto& issue : log.issues) {
    *out << "\n    " << issue.path << " errno " << issue.errorNumber << " (" << issue.operation << ")";
  }
  *out << "\n  ended with step " << log.terminalStepIndex;
}

// The scanner's own rule: an excluded path is neither counted nor walked; a directory is tracked
// with its identity and walked only on the root's device; everything else is a tracked leaf.
inline EntrySettlePolicy scannerLikePolicy(dev_t rootDevice, std::set<std::string> excludedPaths = {}) {
  return [rootDevice, excludedPaths = std::move(excludedPaths)](std::string_view path,
                                                                const struct stat& statBuffer) {
    if (excludedPaths.contains(std::string(path))) {
      return EntrySettlement{};
    }
    if (S_ISDIR(statBuffer.st_mode)) {
      return EntrySettlement{statBuffer.st_dev == rootDevice, true, HardlinkID::fromStat(statBuffer)};
    }
    return EntrySettlement{false, true, std::nullopt};
  };
}

inline dev_t deviceOf(const std::string& path) {
  struct stat statBuffer {};
  EXPECT_EQ(lstat(path.c_str(), &statBuffer), 0) << path;
  return statBuffer.st_dev;
}

// How the caller describes an entry handed out without metadata.
using Describe = std::function<std::optional<struct stat>(const std::string& path)>;

inline std::optional<struct stat> lstatOf(const std::string& path) {
  struct stat statBuffer {};
  return lstat(path.c_str(), &statBuffer) == 0 ? std::optional(statBuffer) : std::nullopt;
}

// Asks `next` until a step ends the walk, settling every entry with its presettled decision or,
// without one, with `policy` (an entry without metadata is described first).
inline WalkLog walk(FilesystemEnumerating& enumerator, const EntrySettlePolicy& policy,
                    const FilesystemPathNamespace& pathNamespace, const Describe& describe = lstatOf) {
  WalkLog log;
  constexpr std::size_t stepLimit = 100000;  // a runaway walk fails instead of hanging
  while (log.steps.size() < stepLimit) {
    OrderedFilesystemEnumerationStep step = enumerator.next({});
    log.steps.push_back(step);
    if (auto* entry = std::get_if<FilesystemEnumerationEntry>(&step)) {
      std::optional<struct stat> statBuffer = entry->statBuffer;
      if (!statBuffer && !entry->statError) {
        statBuffer = describe(entry->path);
      }
      const EntrySettlement settlement =
          entry->presettled ? *entry->presettled
                            : (statBuffer ? policy(entry->path, *statBuffer) : EntrySettlement{});
      enumerator.settleCurrentEntry({}, settlement.descend, settlement.tracksCompletion,
                                    settlement.filesystemIdentity);
      log.entries.insert({pathNamespace.selectedPath(entry->path),
                          entry->statBuffer ? std::optional(StatSummary::of(*entry->statBuffer)) : std::nullopt,
                          entry->statError});
    } else if (auto* completion = std::get_if<FilesystemDirectoryCompletionCandidate>(&step)) {
      const bool isNew = log.completions
                             .emplace(pathNamespace.selectedPath(completion->path),
                                      CompletionRecord{completion->filesystemIdentity, completion->representedNodeCount})
                             .second;
      EXPECT_TRUE(isNew) << "completed twice: " << completion->path;
    } else if (auto* issue = std::get_if<DirectoryReadIssue>(&step)) {
      EXPECT_EQ(issue->path, issue->error.path);
      log.issues.insert({pathNamespace.selectedPath(issue->path), issue->error.errorNumber, issue->error.operation});
    } else if (auto* timedOut = std::get_if<EnumerationTimedOut>(&step); timedOut && !timedOut->isScanRoot) {
      continue;
    } else {
      log.terminalStepIndex = step.index();
      return log;
    }
  }
  ADD_FAILURE() << "the walk did not end";
  return log;
}

// The roads of the scanner over one real tree: the fast one on one walker or several, and the
// ordered one.
inline constexpr std::size_t parallelTestWalkers = 4;

inline std::unique_ptr<FilesystemEnumerating> openFastEnumerator(const std::string& root, EntrySettlePolicy policy,
                                                                 std::size_t walkers = 1) {
  auto enumerator = FastLocalFilesystemEnumerator::open(root, std::move(policy), Clock::system(),
                                                        FastLocalFilesystemEnumerator::defaultReadTimeoutSeconds,
                                                        walkers);
  EXPECT_NE(enumerator, nullptr) << root;
  return enumerator;
}

inline std::unique_ptr<FilesystemEnumerating> openOrderedEnumerator(const std::string& root,
                                                                    std::vector<std::string> priorityPaths = {}) {
  return std::make_unique<OrderedFilesystemEnumerator>(FilesystemPathNamespace::forRoot(root),
                                                       makeDirectoryReader(true), priorityPaths);
}

inline WalkLog walkFast(const std::string& root, const EntrySettlePolicy& policy, std::size_t walkers = 1) {
  auto enumerator = openFastEnumerator(root, policy, walkers);
  return enumerator ? walk(*enumerator, policy, FilesystemPathNamespace::forRoot(root)) : WalkLog{};
}

inline WalkLog walkParallel(const std::string& root, const EntrySettlePolicy& policy) {
  return walkFast(root, policy, parallelTestWalkers);
}

inline WalkLog walkOrdered(const std::string& root, const EntrySettlePolicy& policy,
                           std::vector<std::string> priorityPaths = {}) {
  auto enumerator = openOrderedEnumerator(root, std::move(priorityPaths));
  return walk(*enumerator, policy, FilesystemPathNamespace::forRoot(root));
}

// A step as one line: "entry P", "done P N", "issue P errno", "timedOut P [root]", or the name of a
// step that ends the walk.
inline std::string describeStep(const OrderedFilesystemEnumerationStep& step) {
  if (auto* entry = std::get_if<FilesystemEnumerationEntry>(&step)) {
    return "entry " + entry->path;
  }
  if (auto* completion = std::get_if<FilesystemDirectoryCompletionCandidate>(&step)) {
    return "done " + completion->path + " " + std::to_string(completion->representedNodeCount);
  }
  if (auto* issue = std::get_if<DirectoryReadIssue>(&step)) {
    return "issue " + issue->path + " " + std::to_string(issue->error.errorNumber);
  }
  if (auto* timedOut = std::get_if<EnumerationTimedOut>(&step)) {
    return "timedOut " + timedOut->path + (timedOut->isScanRoot ? " root" : "");
  }
  if (std::holds_alternative<EnumerationCancelled>(step)) {
    return "cancelled";
  }
  if (std::holds_alternative<EnumerationWorkerBudgetExhausted>(step)) {
    return "workerBudgetExhausted";
  }
  return "finished";
}

inline std::vector<std::string> describeSteps(const WalkLog& log) {
  std::vector<std::string> lines;
  for (const auto& step : log.steps) {
    lines.push_back(describeStep(step));
  }
  return lines;
}

// The path a step concerns; empty for the steps that end a walk.
inline std::string pathOf(const OrderedFilesystemEnumerationStep& step) {
  if (auto* entry = std::get_if<FilesystemEnumerationEntry>(&step)) {
    return entry->path;
  }
  if (auto* completion = std::get_if<FilesystemDirectoryCompletionCandidate>(&step)) {
    return completion->path;
  }
  if (auto* issue = std::get_if<DirectoryReadIssue>(&step)) {
    return issue->path;
  }
  return {};
}

// Each step below a directory comes after that directory's first entry (when it is one) and
// before its completion.
inline void expectSubtreeOrder(const WalkLog& log) {
  std::map<std::string, std::size_t> firstEntryAt;
  std::map<std::string, std::size_t> completedAt;
  for (std::size_t index = 0; index < log.steps.size(); ++index) {
    if (std::holds_alternative<FilesystemEnumerationEntry>(log.steps[index])) {
      firstEntryAt.emplace(pathOf(log.steps[index]), index);
    } else if (std::holds_alternative<FilesystemDirectoryCompletionCandidate>(log.steps[index])) {
      completedAt.emplace(pathOf(log.steps[index]), index);
    }
  }
  for (std::size_t index = 0; index < log.steps.size(); ++index) {
    const std::string path = pathOf(log.steps[index]);
    for (std::string directory(deletingLastPathComponent(path)); !path.empty() && directory.size() > 1;
         directory = std::string(deletingLastPathComponent(directory))) {
      if (const auto entry = firstEntryAt.find(directory); entry != firstEntryAt.end()) {
        EXPECT_LT(entry->second, index) << path << " came before the entry of " << directory;
      }
      if (const auto completion = completedAt.find(directory); completion != completedAt.end()) {
        EXPECT_GT(completion->second, index) << path << " came after the completion of " << directory;
      }
    }
  }
}

}  // namespace quorrel::testing
