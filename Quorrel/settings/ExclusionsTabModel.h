#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "Quorrel/preferences/SettingsStore.h"
#include "platform/defaults/UserDefaults.h"
#include "platform/observation/ObservationSignal.h"

namespace quorrel {

// The Exclusions tab: the built-in system rules (each can be turned off, all restored at once)
// and the user's own patterns. It reads the two stored lists once, keeps working copies and
// writes a whole copy after each change; changes made elsewhere show the next time the tab is
// made. Refused input (blank, a repeat, a built-in pattern) is dropped without a word.
class ExclusionsTabModel {
 public:
  // Whether a built-in rule's pattern can match anything on this computer.
  using RuleApplies = std::function<bool(std::string_view pattern)>;

  explicit ExclusionsTabModel(std::shared_ptr<UserDefaults> defaults,
                              const RuleApplies& ruleApplies = ruleCanMatchOnThisSystem);

  // True when the pattern's fixed part (up to its first wildcard component) exists here: the
  // built-in rules name another system's folders, which a scan here never meets. Reads the
  // file system once per rule, at paths directly under the root.
  static bool ruleCanMatchOnThisSystem(std::string_view pattern);

  // The built-in rules still on that can match on this computer, in catalogue order. The others
  // stay stored as they are, neither shown nor changed.
  std::vector<SettingsStore::BuiltInExclusionRule> activeRules() const;
  bool canResetDefaults() const { return !disabledBuiltInCodes_.empty(); }
  void removeRule(std::string_view code);
  void resetDefaults();

  const std::vector<std::string>& customPatterns() const { return customPatterns_; }
  const std::string& newPatternDraft() const { return newPatternDraft_; }
  void setNewPatternDraft(std::string draft);
  bool canAddPattern() const;
  std::string_view addPatternHelp() const;
  // Appends the draft, trimmed, unless refused; the draft is emptied either way.
  void addPattern();

  const std::optional<std::string>& selectedPattern() const { return selectedPattern_; }
  void selectPattern(std::optional<std::string> pattern);
  bool canRemovePattern() const { return selectedPattern_.has_value(); }
  std::string_view removePatternHelp() const;
  void removeSelectedPattern();

  // Read and written live, without a notification: every list that shows unreadable paths reads
  // the key when it opens.
  bool includeExpectedSystemUnreadablePaths() const;
  void setIncludeExpectedSystemUnreadablePaths(bool include);

  ObservationSignal<> changed;

 private:
  std::shared_ptr<UserDefaults> defaults_;
  std::set<std::string> applicableCodes_;  // asked once, when the tab is made
  std::vector<std::string> customPatterns_;
  std::set<std::string> disabledBuiltInCodes_;
  std::string newPatternDraft_;
  std::optional<std::string> selectedPattern_;
};

}  // namespace quorrel
