/*
 * Holds the naming sheet's text while it is edited and words the sheet for a save or a rename.
 * Edits are capped but keep their outer white space; trimming happens only when tidiedName() is
 * asked, which also decides whether the sheet can commit.
 */
#include "Quorrel/search/SavedFilterNaming.h"

#include "platform/text/UnicodeText.h"

namespace quorrel {

std::string SavedFilterNamingAction::identity() const {
  return renamed ? "rename-" + renamed->id.text() : std::string("save");
}

// `name_` reads the member `action_`, as the parameter has been moved from by then. This relies on
// `action_` being declared before `name_`.
SavedFilterNamingSheet::SavedFilterNamingSheet(SavedFilterNamingAction action)
    : action_(std::move(action)), name_(action_.renamed ? action_.renamed->name : std::string()) {}

std::string SavedFilterNamingSheet::capped(std::string_view text) {
  // Each entry is the byte offset where a character ends, so the cut never splits one. With 81
  // characters the text is cut at ends[79], the end of the 80th; with 80 it stays whole.
  const std::vector<std::size_t> ends = graphemeEnds(text);
  return std::string(ends.size() > nameLimit ? text.substr(0, ends[nameLimit - 1]) : text);
}

bool SavedFilterNamingSheet::edit(std::string_view text) {
  name_ = capped(text);
  // Capping only drops bytes from the end, so a different length means that something was cut.
  return name_.size() != text.size();
}

std::string SavedFilterNamingSheet::title() const {
  return action_.isSave() ? "Save Current Filter" : "Rename Saved Filter";
}

std::string SavedFilterNamingSheet::commitTitle() const { return action_.isSave() ? "Save" : "Rename"; }

std::string SavedFilterNamingSheet::counterText() const {
  // Counts the text as typed, so outer spaces use up the limit too.
  return std::to_string(graphemeCount(name_)) + " of " + std::to_string(nameLimit) + " characters";
}

std::string SavedFilterNamingSheet::counterAccessibleText() const { return counterText() + " used"; }

std::string SavedFilterNamingSheet::commitHelp() const {
  return commitTitle() + (canCommit() ? " \u2014 save this filter name" : " \u2014 enter a filter name first");
}

std::string SavedFilterNamingSheet::tidiedName() const { return std::string(trimmingWhitespaceAndNewlines(name_)); }

}  // namespace quorrel
