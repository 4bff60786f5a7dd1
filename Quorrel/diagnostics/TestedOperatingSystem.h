#pragma once

#include <string>
#include <vector>

namespace quorrel {

// One combination of operating system and app release that was tested, as the bundle's
// "TestedOperatingSystems.json" lists it. Every field is required and must not be empty.
struct TestedOperatingSystem {
  std::string name;          // "Linux"
  std::string version;       // three numbers joined by full stops, "6.1.0"
  std::string build;         // the whole kernel release, "6.1.0-28-amd64"
  std::string architecture;  // uname's machine, "x86_64"
  std::string testedAt;      // free text, not otherwise read
  std::string quorrelVersion;
  std::string quorrelBuild;

  // name|version|build|architecture|quorrelVersion|quorrelBuild
  std::string id() const;

  friend bool operator==(const TestedOperatingSystem&, const TestedOperatingSystem&) = default;
};

struct TestedOperatingSystemManifest {
  int schemaVersion = 1;
  std::vector<TestedOperatingSystem> testedOperatingSystems;

  friend bool operator==(const TestedOperatingSystemManifest&, const TestedOperatingSystemManifest&) = default;
};

}  // namespace quorrel
