/*
 * Turns the payload of a comparison error into one English diagnostic sentence. std::visit picks
 * the overload for the alternative held, so the wording depends on the payload alone, with paths
 * and names inserted as stored.
 */
#include "Quorrel/growth/DeltaTreemapAnalysisError.h"

#include <fmt/format.h>

namespace quorrel {

std::string DeltaTreemapAnalysisError::message() const {
  struct Words {
    // Has to stay although the comparison of visible tiles never raises it: std::visit compiles
    // only when every alternative of Payload has an overload.
    std::string operator()(const FactLimitExceeded& error) const {
      return fmt::format("The comparison would make more than {} facts.", error.maximum);
    }
    std::string operator()(const DuplicateBaselineChild& error) const {
      return fmt::format("The starting scan's folder {} holds the name {} more than once.", error.parentPath,
                         error.name);
    }
    std::string operator()(const InvalidVisibleScope& error) const {
      return fmt::format("The zoomed folder {} is not within the scan root {}.", error.scopePath, error.rootPath);
    }
    std::string operator()(const VisiblePathOutsideScope& error) const {
      return fmt::format("The visible item {} is not within the zoomed folder {}.", error.path, error.scopePath);
    }
    std::string operator()(const DuplicateVisiblePath& error) const {
      return fmt::format("The visible item {} appears more than once.", error.path);
    }
    // The sentence takes the fields in reverse of their declaration: ancestor "/a" and descendant
    // "/a/b" give "The visible item /a/b lies inside the visible item /a."
    std::string operator()(const OverlappingVisiblePaths& error) const {
      return fmt::format("The visible item {} lies inside the visible item {}.", error.descendant, error.ancestor);
    }
    std::string operator()(const VisibleTargetLimitExceeded& error) const {
      return fmt::format("More than {} tiles are visible.", error.maximum);
    }
    std::string operator()(const VisiblePrefixLimitExceeded& error) const {
      return fmt::format("The visible paths need more than {} path prefixes.", error.maximum);
    }
  };
  return std::visit(Words{}, payload);
}

}  // namespace quorrel
