#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/search/SavedInvestigationFilter.h"

namespace quorrel {

// What the naming sheet is for: saving the active filter as a new saved filter, or renaming one.
struct SavedFilterNamingAction {
  std::optional<SavedInvestigationFilter> renamed;  // none: save

  static SavedFilterNamingAction save() { return {}; }
  static SavedFilterNamingAction rename(SavedInvestigationFilter filter) { return {std::move(filter)}; }

  bool isSave() const { return !renamed.has_value(); }
  // "save", or "rename-" and the filter's id in upper case: a new identity shows a new sheet.
  std::string identity() const;
};

// The naming sheet's rules: the name starts as the renamed filter's name (empty for a save), is
// cut to `nameLimit` user-perceived characters on every edit, and commits trimmed.
class SavedFilterNamingSheet {
 public:
  static constexpr std::size_t nameLimit = 80;  // the store's own limit

  explicit SavedFilterNamingSheet(SavedFilterNamingAction action);

  const SavedFilterNamingAction& action() const { return action_; }
  const std::string& name() const { return name_; }
  // Stores the edited text cut to the limit; answers whether it had to be cut.
  bool edit(std::string_view text);

  std::string title() const;         // "Save Current Filter" / "Rename Saved Filter"
  std::string commitTitle() const;   // "Save" / "Rename"
  std::string counterText() const;   // "12 of 80 characters"
  std::string counterAccessibleText() const;
  std::string commitHelp() const;
  bool canCommit() const { return !tidiedName().empty(); }
  // The name without leading and trailing white space and line ends.
  std::string tidiedName() const;

  static std::string capped(std::string_view text);

 private:
  SavedFilterNamingAction action_;
  std::string name_;
};

}  // namespace quorrel
