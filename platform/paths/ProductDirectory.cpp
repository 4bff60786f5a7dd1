/*
 * Works out folder paths from the XDG variables and the home folder, without touching the disk.
 * baseRuleFor() pairs a kind of folder with its variable and fallback, baseDirectory() chooses
 * between the two, and the public functions add the product's own folder names or return the base
 * as it is.
 */
#include "platform/paths/ProductDirectory.h"

#include <cstdlib>
#include <string_view>

#include "platform/fs/FilePath.h"

namespace quorrel {
namespace {

std::optional<std::string> environmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || value[0] == '\0') {
    return std::nullopt;
  }
  return std::string(value);
}

// Refers to a variable inside the XdgEnvironment, so a rule must not outlive the environment it
// was made from.
struct BaseRule {
  const std::optional<std::string>& variable;
  std::string_view homeRelativeFallback;
};

BaseRule baseRuleFor(ProductDirectory which, const XdgEnvironment& environment) {
  switch (which) {
    case ProductDirectory::support: return {environment.dataHome, ".local/share"};
    // Logs share the base of state; productDirectory() sets them apart with one more folder.
    case ProductDirectory::logs:
    case ProductDirectory::state: return {environment.stateHome, ".local/state"};
    case ProductDirectory::caches: return {environment.cacheHome, ".cache"};
    case ProductDirectory::config: return {environment.configHome, ".config"};
  }
  return {environment.dataHome, ".local/share"};
}

std::optional<std::string> baseDirectory(const BaseRule& rule, const std::string& home) {
  // Emptiness is tested before front(), which is undefined on an empty string; an environment
  // filled in by hand may hold one.
  if (rule.variable && !rule.variable->empty() && rule.variable->front() == '/') {
    return *rule.variable;
  }
  if (home.empty()) {
    return std::nullopt;
  }
  return appendPathComponent(home, rule.homeRelativeFallback);
}

}  // namespace

XdgEnvironment XdgEnvironment::current() {
  return {environmentValue("XDG_DATA_HOME"), environmentValue("XDG_STATE_HOME"), environmentValue("XDG_CACHE_HOME"),
          environmentValue("XDG_CONFIG_HOME"), homeDirectory()};
}

std::optional<std::string> productDirectory(ProductDirectory which, const XdgEnvironment& environment) {
  auto base = baseDirectory(baseRuleFor(which, environment), environment.home);
  if (!base) {
    return std::nullopt;
  }
  std::string directory = appendPathComponent(*base, "Quorrel");
  // With no XDG_STATE_HOME and the home /home/ana, the logs go to
  // /home/ana/.local/state/Quorrel/Logs.
  if (which == ProductDirectory::logs) {
    directory = appendPathComponent(directory, "Logs");
  }
  return directory;
}

std::optional<std::string> xdgConfigHome(const XdgEnvironment& environment) {
  return baseDirectory(baseRuleFor(ProductDirectory::config, environment), environment.home);
}

}  // namespace quorrel
