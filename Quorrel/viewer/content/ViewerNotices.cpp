/*
 * Turns a viewer's standing conditions into ready-made notice texts. The overload that takes a
 * model only gathers the saved scan's source and the volume's reason, then hands over to the other
 * one, which appends a notice for each condition that holds. No condition gives an empty list.
 */
#include "Quorrel/viewer/content/ViewerNotices.h"

#include "Quorrel/viewer/model/ViewerViewModel.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

ViewerNotice ViewerNotices::settingsNotice(const UserDefaultsLoadProblem& problem) {
  using Outcome = UserDefaultsLoadProblem::Outcome;
  // Where the damaged copy is comes early: the detail is cut to one line.
  const std::string copy = problem.damagedCopyPath ? displayedName(*problem.damagedCopyPath) : std::string();
  std::string title;
  // Starts with a space in every case, because it is appended directly to "the settings file" in
  // both texts built at the end.
  std::string what;  // follows "the settings file"
  switch (problem.outcome) {
    case Outcome::reset:
      title = "Settings reset";
      what = " could not be used because " + problem.reason + ": it is kept as " + copy +
             ", and every setting is back to its default, Read-Only Mode included.";
      break;
    case Outcome::partlyReset:
      title = "Some settings reset";
      what = " could not be read in full because " + problem.reason + ": it is kept as " + copy +
             ", and the settings it spoiled are back to their defaults.";
      break;
    case Outcome::notRead:
      title = "Settings not saved";
      // Here the settings file itself is named, since this outcome's text mentions no kept copy.
      what = " " + displayedName(problem.filePath) + " could not be read because " + problem.reason +
             ": the defaults are in use, Read-Only Mode included, and changes are not saved.";
      break;
  }
  // One clause serves both texts. For a reset with reason R and copy C, the detail reads "the
  // settings file could not be used because R: it is kept as C" and so on after a dash, while the
  // accessibility label opens with "Settings reset. The settings file could not be used".
  return {ViewerNotice::Kind::settingsProblem, "exclamationmark.triangle.fill", title,
          "\u2014 the settings file" + what, title + ". The settings file" + what};
}

std::vector<ViewerNotice> ViewerNotices::of(const std::optional<std::string>& volumeUnavailableReason,
                                            const std::optional<std::string>& savedScanSource, bool readOnly,
                                            const std::optional<UserDefaultsLoadProblem>& settingsProblem) {
  // The order of the checks below is the order on screen, so moving one moves its notice.
  std::vector<ViewerNotice> notices;
  if (settingsProblem) {
    notices.push_back(settingsNotice(*settingsProblem));
  }
  // Presence alone decides: a reason that is present but empty still produces the notice.
  if (volumeUnavailableReason) {
    notices.push_back({ViewerNotice::Kind::volumeUnavailable, "externaldrive.badge.xmark", "Volume unavailable",
                       "\u2014 " + *volumeUnavailableReason, "Volume unavailable. " + *volumeUnavailableReason});
  }
  if (savedScanSource) {
    notices.push_back({ViewerNotice::Kind::savedScan, "doc.text.magnifyingglass", "Saved Scan",
                       "\u2014 read-only local document from " + *savedScanSource,
                       "Saved scan \u2014 read-only local document from " + *savedScanSource});
  }
  if (readOnly) {
    notices.push_back({ViewerNotice::Kind::readOnly, "lock.shield.fill", "Read-Only Mode",
                       "\u2014 scanned content is read-only", "Read-Only Mode is on. Scanned content is read-only."});
  }
  return notices;
}

std::vector<ViewerNotice> ViewerNotices::of(const ViewerViewModel& model, bool readOnly,
                                            const std::optional<UserDefaultsLoadProblem>& settingsProblem) {
  std::optional<std::string> source;
  if (const auto& saved = *model.importedSavedScan) {
    // The label is made displayable here because the other overload inserts the source as it gets
    // it. Anyone calling that one directly has to pass text ready to show.
    source = displayedName(saved->sourceLabel);
  }
  return of(*model.volumeUnavailableReason, source, readOnly, settingsProblem);
}

}  // namespace quorrel
