#pragma once

#include <optional>
#include <string>

namespace quorrel {

// The folders where Quorrel keeps its own state, after the XDG base-directory rules: each folder
// is "Quorrel" inside the XDG base of its kind (logs one level deeper, in "Logs"). Nothing here
// creates a folder.
enum class ProductDirectory {
  support,  // $XDG_DATA_HOME/Quorrel: first-run marker, guide progress, CLI endpoint, spools
  logs,     // $XDG_STATE_HOME/Quorrel/Logs: text reports
  state,    // $XDG_STATE_HOME/Quorrel: private state kept across launches (the scan crash guard)
  caches,   // $XDG_CACHE_HOME/Quorrel
  config,   // $XDG_CONFIG_HOME/Quorrel: the user-defaults files
};

// The inputs of the rule: the XDG variables as set (unset or empty: absent) and the home folder.
struct XdgEnvironment {
  std::optional<std::string> dataHome;
  std::optional<std::string> stateHome;
  std::optional<std::string> cacheHome;
  std::optional<std::string> configHome;
  std::string home;  // empty when unknown

  // Read from this process's environment and password database.
  static XdgEnvironment current();
};

// The folder of `which`. A variable that is not an absolute path is ignored, as the XDG rules
// say, and the base falls back to its place under the home folder (".local/share",
// ".local/state", ".cache", ".config"). Nothing when the home folder is needed and unknown.
std::optional<std::string> productDirectory(ProductDirectory which,
                                            const XdgEnvironment& environment = XdgEnvironment::current());

// The XDG configuration base itself: $XDG_CONFIG_HOME when absolute, else ~/.config; nothing
// when that needs the home folder and it is unknown.
std::optional<std::string> xdgConfigHome(const XdgEnvironment& environment = XdgEnvironment::current());

}  // namespace quorrel
