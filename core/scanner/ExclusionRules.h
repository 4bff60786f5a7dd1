#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/coverage/records/ScanExclusionDescriptor.h"

namespace quorrel {

// The places one scan must not count: an ordered list of path tests, and a description of each
// described rule for the coverage reports. A set is built once and then only read: its
// predicates capture nothing but immutable text, so any number of threads may test paths at the
// same time without locks.
class ExclusionRules {
 public:
  // Answers whether an absolute path is excluded. The path is tested as given, never normalised.
  using Predicate = std::function<bool(std::string_view path)>;

  ExclusionRules() = default;
  // Undescribed rules only.
  explicit ExclusionRules(std::vector<Predicate> predicates);

  // The built-in rules that apply to `scanRoot`, minus those whose code is in `disabledCodes`.
  static ExclusionRules builtIn(std::string_view scanRoot, const std::set<std::string, std::less<>>& disabledCodes);

  // A shared set without rules.
  static const ExclusionRules& empty();

  // This set with one "custom_pattern" rule appended per pattern that is not blank. A pattern is
  // trimmed, "~/" expands to the home directory, and doubled or trailing "/" are dropped; the
  // rule matches that cleaned text, which is also what its descriptor shows.
  ExclusionRules custom(std::span<const std::string> patterns) const;

  // True when any rule excludes `path`; the first match answers.
  // Asked for every entry of a scan, most often of a set without rules: that test stays inline.
  bool isExcluded(std::string_view path) const { return !predicates_.empty() && anyRuleMatches(path); }

  // For building a set before it is handed out.
  void append(Predicate predicate, ScanExclusionDescriptor descriptor);
  void append(Predicate predicate);

  const std::vector<Predicate>& predicates() const { return predicates_; }
  const std::vector<ScanExclusionDescriptor>& descriptors() const { return descriptors_; }

  // Rules that exclude without a description (never negative).
  std::int64_t undescribedRuleCount() const;

 private:
  bool anyRuleMatches(std::string_view path) const;

  std::vector<Predicate> predicates_;
  std::vector<ScanExclusionDescriptor> descriptors_;
};

}  // namespace quorrel
