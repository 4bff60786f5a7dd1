/*
 * Turns scan evidence into a list of other people's home folders that were left unmeasured. Each
 * observed path is cut down to its home folder, keyed in lower case, and dropped when the key
 * belongs to the current user or the folder is the shared one. Homes from denied paths go into the
 * merged map first, so a home from the early check counts as the early check's alone only if no
 * denial already named it.
 */
#include "Quorrel/storage/OtherUserHomesEvidencePresentation.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "platform/text/UnicodeText.h"

namespace quorrel {
namespace {

using HomeMap = std::map<std::string, std::string>;  // lower-cased path → home folder

// Normalising first resolves dots textually, without touching the disk: "/Users/ann/../bob/x"
// gives Users, bob, x. The root and the empty part left by a trailing slash are dropped.
std::vector<std::string> homePathComponents(const std::string& path) {
  std::vector<std::string> components;
  for (const auto& part : std::filesystem::path(path).lexically_normal()) {
    const std::string text = part.string();
    if (!text.empty() && text != "/") {
      components.push_back(text);
    }
  }
  return components;
}

// Where the user-folder component sits, for the home forms this system knows.
std::optional<std::size_t> homeBase(const std::vector<std::string>& components) {
  if (!components.empty() && (components[0] == "Users" || components[0] == "home")) {
    return 0;
  }
  if (components.size() >= 4 && components[0] == "System" && components[1] == "Volumes" && components[2] == "Data" &&
      components[3] == "Users") {
    return 3;
  }
  // Index 1 is the volume's name and may be anything, so the user folder is looked for at index 2.
  if (components.size() >= 3 && components[0] == "Volumes" && components[2] == "Users") {
    return 2;
  }
  return std::nullopt;
}

// Cuts a path to its home: "/System/Volumes/Data/Users/ann/Music" has base 3, so components 0 to 4
// are joined. "/Users" alone names no user and gives none.
std::optional<std::string> homeFolderOf(const std::string& path) {
  const std::vector<std::string> components = homePathComponents(path);
  const std::optional<std::size_t> base = homeBase(components);
  if (!base || components.size() <= *base + 1) {
    return std::nullopt;
  }
  std::string home;
  for (std::size_t index = 0; index <= *base + 1; ++index) {
    home += "/" + components[index];
  }
  return home;
}

std::set<std::string> ownHomeKeys(const std::string& currentUserHomePath) {
  const std::optional<std::string> home = homeFolderOf(currentUserHomePath);
  if (!home) {
    // A home outside the known forms, such as "/root", is kept as a single normalised key.
    return {lowercased(std::filesystem::path(currentUserHomePath).lexically_normal().string())};
  }
  std::set<std::string> keys{lowercased(*home)};
  const std::vector<std::string> components = homePathComponents(*home);
  // The startup volume's users can be reached by two spellings, so "/Users/Ann" also claims
  // "/system/volumes/data/users/ann", and the other way round. Homes under /home or /Volumes keep
  // only their own key. Index 0 exists because homeFolderOf returns at least two components.
  if (components[0] == "Users" || components[0] == "System") {
    const std::string name = lowercased(components.back());
    keys.insert("/users/" + name);
    keys.insert("/system/volumes/data/users/" + name);
  }
  return keys;
}

HomeMap otherHomesOf(const std::vector<std::string>& paths, const std::set<std::string>& ownKeys) {
  HomeMap homes;
  for (const std::string& path : paths) {
    const std::optional<std::string> home = homeFolderOf(path);
    if (!home || lowercased(homePathComponents(*home).back()) == "shared") {
      continue;
    }
    const std::string key = lowercased(*home);
    if (!ownKeys.contains(key)) {
      // Many paths under one home collapse to one entry; if their case differs, the last spelling
      // is kept.
      homes[key] = *home;
    }
  }
  return homes;
}

}  // namespace

std::optional<OtherUserHomesEvidencePresentation> OtherUserHomesEvidencePresentation::of(
    const std::vector<ScanAccessCheckObservation>& accessPreflightObservations,
    const std::vector<ScanUnreadableObservation>& unreadableObservations, ScanCoverageOutcome coverageOutcome,
    const std::string& currentUserHomePath) {
  const std::set<std::string> ownKeys = ownHomeKeys(currentUserHomePath);
  std::vector<std::string> deniedPaths;
  for (const ScanUnreadableObservation& observation : unreadableObservations) {
    if (observation.reason == ScanUnreadableReason::permissionDenied) {
      deniedPaths.push_back(observation.path);
    }
  }
  std::vector<std::string> earlyPaths;
  // After a complete scan the early findings are ignored; otherwise any outcome but accessible
  // counts as closed.
  if (coverageOutcome != ScanCoverageOutcome::complete) {
    for (const ScanAccessCheckObservation& observation : accessPreflightObservations) {
      if (observation.kind == ScanAccessCheckKind::otherUserHome &&
          observation.outcome != ScanAccessCheckOutcome::accessible) {
        earlyPaths.push_back(observation.path);
      }
    }
  }
  const HomeMap denied = otherHomesOf(deniedPaths, ownKeys);
  HomeMap merged = denied;
  OtherUserHomesEvidencePresentation presentation;
  for (const auto& [key, home] : otherHomesOf(earlyPaths, ownKeys)) {
    // try_emplace inserts only a new key, so a home already denied keeps its spelling and stays
    // out of the early list.
    if (merged.try_emplace(key, home).second) {
      presentation.earlyAccessCheckHomePaths.push_back(home);
    }
  }
  if (merged.empty()) {
    return std::nullopt;
  }
  for (const auto& [key, home] : merged) {
    presentation.homePaths.push_back(home);
  }
  // The map is ordered by lower-cased key, so the original spellings need a sort of their own.
  std::ranges::sort(presentation.homePaths);
  std::ranges::sort(presentation.earlyAccessCheckHomePaths);
  return presentation;
}

std::string OtherUserHomesEvidencePresentation::summary() const {
  return "Quorrel could not fully measure " + std::to_string(homePaths.size()) + " other user " +
         (homePaths.size() == 1 ? "home" : "homes") +
         ". No proportional area is assigned. Open Unreadable Items under Evidence and limitations for the retained "
         "paths and access details.";
}

}  // namespace quorrel
