/*
 * Edits working copies of the disabled rule codes and the custom patterns, and saves the complete
 * list after an edit. Those edits update the copy, emit `changed`, then write, so listeners should
 * read this model rather than the store. The unreadable-paths switch has no copy and therefore
 * writes first.
 */
#include "Quorrel/settings/ExclusionsTabModel.h"

#include <sys/stat.h>

#include <algorithm>
#include <utility>

#include "platform/text/UnicodeText.h"

namespace quorrel {

ExclusionsTabModel::ExclusionsTabModel(std::shared_ptr<UserDefaults> defaults, const RuleApplies& ruleApplies)
    : defaults_(std::move(defaults)),
      customPatterns_(SettingsStore::customExclusionPatterns(*defaults_)),
      disabledBuiltInCodes_(SettingsStore::disabledBuiltInExclusionCodes(*defaults_)) {
  for (const auto& rule : SettingsStore::builtInExclusionRules) {
    // The callback must not be empty, since calling an empty `std::function` throws. Its answers
    // are kept for the life of the tab, so a folder that appears later does not bring its rule
    // back.
    if (ruleApplies(rule.pattern)) {
      applicableCodes_.insert(std::string(rule.code));
    }
  }
}

bool ExclusionsTabModel::ruleCanMatchOnThisSystem(std::string_view pattern) {
  std::string fixed(pattern.substr(0, pattern.find('*')));
  while (fixed.size() > 1 && fixed.ends_with('/')) {
    fixed.pop_back();
  }
  struct stat status {};
  // `lstat` does not follow a final link, so a dangling link still counts as present. Any error
  // counts as absent.
  return !fixed.empty() && ::lstat(fixed.c_str(), &status) == 0;
}

std::vector<SettingsStore::BuiltInExclusionRule> ExclusionsTabModel::activeRules() const {
  std::vector<SettingsStore::BuiltInExclusionRule> active;
  for (const auto& rule : SettingsStore::builtInExclusionRules) {
    const std::string code(rule.code);
    if (applicableCodes_.contains(code) && !disabledBuiltInCodes_.contains(code)) {
      active.push_back(rule);
    }
  }
  return active;
}

void ExclusionsTabModel::removeRule(std::string_view code) {
  // Inserting a code twice leaves the set unchanged, but the signal and the write still happen.
  disabledBuiltInCodes_.insert(std::string(code));
  changed.emit();
  SettingsStore::setDisabledBuiltInExclusionCodes(disabledBuiltInCodes_, *defaults_);
}

void ExclusionsTabModel::resetDefaults() {
  disabledBuiltInCodes_.clear();
  changed.emit();
  SettingsStore::setDisabledBuiltInExclusionCodes(disabledBuiltInCodes_, *defaults_);
}

void ExclusionsTabModel::setNewPatternDraft(std::string draft) {
  newPatternDraft_ = std::move(draft);
  changed.emit();
}

// The button looks at spaces and tabs only; the addition itself trims line breaks too.
bool ExclusionsTabModel::canAddPattern() const {
  return newPatternDraft_.find_first_not_of(" \t") != std::string::npos;
}

std::string_view ExclusionsTabModel::addPatternHelp() const {
  return canAddPattern() ? "Add Exclusion \u2014 save this path or pattern"
                         : "Add Exclusion \u2014 enter a path or pattern first";
}

void ExclusionsTabModel::addPattern() {
  // An owned copy, so emptying the draft on the next line cannot affect it.
  const std::string pattern(trimmingWhitespaceAndNewlines(newPatternDraft_));
  newPatternDraft_.clear();
  const auto& builtIn = SettingsStore::builtInExclusionPatterns();
  // The comparison is exact after trimming: "/data" and "/data/" count as two patterns. A draft
  // holding just a line break enables the button, yet is empty by now and refused.
  const bool refused = pattern.empty() || std::ranges::find(customPatterns_, pattern) != customPatterns_.end() ||
                       std::ranges::find(builtIn, pattern) != builtIn.end();
  if (!refused) {
    customPatterns_.push_back(pattern);
  }
  // Emitted for refused input too, because the draft has been emptied.
  changed.emit();
  if (!refused) {
    SettingsStore::setCustomExclusionPatterns(customPatterns_, *defaults_);
  }
}

void ExclusionsTabModel::selectPattern(std::optional<std::string> pattern) {
  if (pattern == selectedPattern_) {
    return;
  }
  selectedPattern_ = std::move(pattern);
  changed.emit();
}

std::string_view ExclusionsTabModel::removePatternHelp() const {
  return canRemovePattern() ? "Remove Exclusion \u2014 delete the selected custom pattern"
                            : "Remove Exclusion \u2014 select a custom pattern first";
}

void ExclusionsTabModel::removeSelectedPattern() {
  if (!selectedPattern_) {
    return;
  }
  // Erases every entry equal to the selection. The selection is then reset before the signal, so
  // listeners already see removal as unavailable.
  std::erase(customPatterns_, *selectedPattern_);
  selectedPattern_.reset();
  changed.emit();
  SettingsStore::setCustomExclusionPatterns(customPatterns_, *defaults_);
}

bool ExclusionsTabModel::includeExpectedSystemUnreadablePaths() const {
  return SettingsStore::includeExpectedSystemUnreadablePaths(*defaults_);
}

void ExclusionsTabModel::setIncludeExpectedSystemUnreadablePaths(bool include) {
  // The getter reads the store, so the write must precede the signal or listeners would read the
  // old value.
  SettingsStore::setIncludeExpectedSystemUnreadablePaths(include, *defaults_);
  changed.emit();
}

}  // namespace quorrel
