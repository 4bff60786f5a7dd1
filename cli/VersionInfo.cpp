#include "cli/VersionInfo.h"

#include <nlohmann/json.hpp>

namespace quorrel {

QuorrelVersionInfo QuorrelVersionInfo::from(const BundleInfo& bundle) {
  return {bundle.stringValue("CFBundleShortVersionString").value_or("dev"),
          bundle.stringValue("CFBundleVersion").value_or("dev")};
}

std::string QuorrelVersionInfo::line() const { return "Quorrel " + appVersion + " (" + appBuild + ")"; }

std::string QuorrelVersionInfo::json() const {
  try {
    const std::string compact = nlohmann::json{{"appVersion", appVersion}, {"appBuild", appBuild}}.dump();
    std::string escaped;
    // A "/" can only stand inside a string in JSON, so escaping every one keeps the text valid.
    for (const char character : compact) {
      if (character == '/') {
        escaped += '\\';
      }
      escaped += character;
    }
    return escaped;
  } catch (const nlohmann::json::exception&) {
    return "{}";  // invalid UTF-8 in a value
  }
}

}  // namespace quorrel
