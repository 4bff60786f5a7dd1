/*
 * Builds the path tests that decide what a scan leaves out, and runs them. Built-in rules are
 * picked against the standardized scan root by a short-lived BuiltInRuleSet, which drops disabled
 * codes and places unrelated to that root; custom() copies a finished set and appends a test per
 * usable pattern. The tests made here own their text, so a set doesn't depend on the strings it
 * was built from.
 */
#include "core/scanner/ExclusionRules.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

#include "platform/fs/FilePath.h"
#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

constexpr std::string_view kDataVolume = "/System/Volumes/Data";

struct BackupRule {
  std::string_view code;
  std::string_view path;
};

// Backup and swap places, checked once without and once with the Data-volume prefix.
constexpr std::array<BackupRule, 4> kBackupGroup{{
    {"time_machine_local_snapshots", "/Volumes/com.apple.TimeMachine.localsnapshots"},
    {"time_machine_hidden_mount", "/Volumes/.timemachine"},
    {"mobile_backups", "/.MobileBackups"},
    {"virtual_memory", "/private/var/vm"},
}};

// A rule is worth adding when its place lies inside the root, contains it or is it.
bool overlaps(std::string_view rulePath, std::string_view root) {
  // With root "/private", the rule path "/private/var/vm" passes the second test; with root
  // "/private/var/vm/x" it passes the first; with root "/Users" it fails both.
  return isPathInside(root, rulePath) || isPathInside(rulePath, root);
}

ExclusionRules::Predicate subtreeMatch(std::string rulePath) {
  return [rulePath = std::move(rulePath)](std::string_view path) { return isPathInside(path, rulePath); };
}

// Everything mounted in `directory`, but not the directory itself.
ExclusionRules::Predicate contentsMatch(std::string directory) {
  // The added "/" keeps out "/Volumes" itself and siblings such as "/VolumesOld", while
  // "/Volumes/Disk" and what lies below it match.
  return [prefix = std::move(directory) + "/"](std::string_view path) { return path.starts_with(prefix); };
}

class BuiltInRuleSet {
 public:
  BuiltInRuleSet(std::string root, const std::set<std::string, std::less<>>& disabled)
      : root_(std::move(root)), disabled_(disabled) {}

  void addSubtreeRule(std::string_view code, std::string rulePath) {
    if (disabled_.contains(code) || !overlaps(rulePath, root_)) {
      return;
    }
    // Built before rulePath is moved: the arguments of append have no fixed evaluation order, so
    // building it there could read an emptied string.
    std::string display = rulePath + "/**";
    rules_.append(subtreeMatch(std::move(rulePath)),
                  ScanExclusionDescriptor{std::string(code), ScanExclusionOrigin::builtIn, std::move(display)});
  }

  void addBackupGroup(std::string_view prefix) {
    for (const BackupRule& rule : kBackupGroup) {
      addSubtreeRule(rule.code, std::string(prefix) + std::string(rule.path));
    }
  }

  void addNestedMountedVolumes(std::string directory) {
    constexpr std::string_view code = "nested_mounted_volumes";
    // No overlap test here: the caller must add this rule only for a root that holds the
    // directory.
    if (disabled_.contains(code)) {
      return;
    }
    std::string display = directory + "/*";
    rules_.append(contentsMatch(std::move(directory)),
                  ScanExclusionDescriptor{std::string(code), ScanExclusionOrigin::builtIn, std::move(display)});
  }

  const std::string& root() const { return root_; }
  ExclusionRules take() { return std::move(rules_); }

 private:
  std::string root_;
  // Held by reference, so the caller's set must outlive this object.
  const std::set<std::string, std::less<>>& disabled_;
  ExclusionRules rules_;
};

// Doubled "/" collapsed and trailing "/" dropped; "/" itself stays.
std::string normalizedPattern(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  for (char byte : text) {
    if (byte != '/' || result.empty() || result.back() != '/') {
      result.push_back(byte);
    }
  }
  while (result.size() > 1 && result.back() == '/') {
    result.pop_back();
  }
  return result;
}

bool isGlobPattern(std::string_view text) {
  std::size_t start = 0;
  while (start <= text.size()) {
    std::size_t end = std::min(text.find('/', start), text.size());
    if (text.substr(start, end - start) == "*") {
      return true;
    }
    start = end + 1;
  }
  return false;
}

// Matches component by component; "*" stands for any one whole name. The root "/" of an absolute
// path is a component of its own.
ExclusionRules::Predicate componentGlobMatch(std::string_view pattern) {
  std::vector<std::string> components;
  if (pattern.starts_with('/')) {
    components.emplace_back("/");
  }
  std::ranges::move(pathComponents(pattern), std::back_inserter(components));
  return [components = std::move(components)](std::string_view path) {
    std::size_t matched = 0;
    auto matches = [&](std::string_view piece) {
      const std::string& wanted = components[matched++];
      return wanted == "*" || wanted == piece;
    };
    // This check indexes the first component without a bounds test, so the pattern must have at
    // least one; customMatch comes here only for patterns with a "*" piece.
    if (path.starts_with('/') && !matches("/")) {
      return false;
    }
    std::size_t start = 0;
    while (matched < components.size() && start < path.size()) {
      const std::size_t end = std::min(path.find('/', start), path.size());
      // Empty pieces, such as the one before a leading "/", use up no component.
      if (end > start && !matches(path.substr(start, end - start))) {
        return false;
      }
      start = end + 1;
    }
    return matched == components.size();
  };
}

ExclusionRules::Predicate customMatch(const std::string& pattern) {
  if (pattern.ends_with("/*")) {
    std::string contents = pattern.substr(0, pattern.size() - 1);  // ends with "/"
    std::string directory = contents.substr(0, contents.size() - 1);
    return [contents = std::move(contents), directory = std::move(directory)](std::string_view path) {
      return path.starts_with(contents) || path == directory;
    };
  }
  if (pattern.starts_with("*.")) {
    // The suffix keeps its dot: "*.log" matches "/a/x.log" but not "/a/xlog".
    return [suffix = pattern.substr(1)](std::string_view path) { return lastPathComponent(path).ends_with(suffix); };
  }
  if (isGlobPattern(pattern)) {
    return componentGlobMatch(pattern);
  }
  // After normalizing, only "/" still ends with a slash; a second one would make the prefix "//"
  // and miss everything below the root.
  std::string prefix = pattern.ends_with('/') ? pattern : pattern + "/";
  return [pattern, prefix = std::move(prefix)](std::string_view path) {
    return path == pattern || path.starts_with(prefix);
  };
}

}  // namespace

ExclusionRules::ExclusionRules(std::vector<Predicate> predicates) : predicates_(std::move(predicates)) {}

ExclusionRules ExclusionRules::builtIn(std::string_view scanRoot,
                                       const std::set<std::string, std::less<>>& disabledCodes) {
  BuiltInRuleSet rules(standardizePath(absolutePath(scanRoot)), disabledCodes);
  const std::string& root = rules.root();
  const bool insideDataVolume = isPathInside(root, kDataVolume);
  // The Data volume lies below "/System", so this rule would exclude the whole scan of a root
  // inside it.
  if (!insideDataVolume) {
    rules.addSubtreeRule("system_volume", "/System");
  }
  rules.addBackupGroup("");
  // A root on the Data volume sees these places under the prefix. From "/", they already fall
  // under the "/System" rule unless that is disabled.
  if (insideDataVolume) {
    rules.addBackupGroup(kDataVolume);
  }
  // Added for these exact roots only: with a root such as "/Volumes/Disk", the rule would exclude
  // the root itself.
  if (root == "/") {
    rules.addSubtreeRule("alternate_root_namespace", "/.nofollow");
    rules.addNestedMountedVolumes("/Volumes");
  } else if (root == kDataVolume) {
    rules.addNestedMountedVolumes(std::string(kDataVolume) + "/Volumes");
  }
  return rules.take();
}

const ExclusionRules& ExclusionRules::empty() {
  static const ExclusionRules emptyRules;
  return emptyRules;
}

ExclusionRules ExclusionRules::custom(std::span<const std::string> patterns) const {
  ExclusionRules rules = *this;
  for (const std::string& raw : patterns) {
    std::string_view trimmed = trimmingWhitespaceAndNewlines(raw);
    if (trimmed.empty()) {
      continue;
    }
    // Only a leading "~/" expands; a lone "~" or "~name" stays literal text.
    std::string text = trimmed.starts_with("~/") ? appendPathComponent(homeDirectory(), trimmed.substr(2))
                                                 : std::string(trimmed);
    std::string pattern = normalizedPattern(text);
    // Must come before the move of pattern into the descriptor, since the test is built from its
    // text.
    Predicate predicate = customMatch(pattern);
    rules.append(std::move(predicate),
                 ScanExclusionDescriptor{"custom_pattern", ScanExclusionOrigin::custom, std::move(pattern)});
  }
  return rules;
}

bool ExclusionRules::anyRuleMatches(std::string_view path) const {
  return std::ranges::any_of(predicates_, [path](const Predicate& predicate) { return predicate(path); });
}

void ExclusionRules::append(Predicate predicate, ScanExclusionDescriptor descriptor) {
  predicates_.push_back(std::move(predicate));
  descriptors_.push_back(std::move(descriptor));
}

void ExclusionRules::append(Predicate predicate) { predicates_.push_back(std::move(predicate)); }

std::int64_t ExclusionRules::undescribedRuleCount() const {
  // Both sizes are made signed first, because an unsigned difference would wrap when descriptors
  // outnumber predicates, and the clamp below would not catch it.
  const auto undescribed = static_cast<std::int64_t>(predicates_.size()) - static_cast<std::int64_t>(descriptors_.size());
  return std::max<std::int64_t>(undescribed, 0);
}

}  // namespace quorrel
