/*
 * Checks the words a user sees around saved scans: the sentence for a failure, and the file name
 * and extension proposed for a save. The functions under test turn a value into a string, so the
 * tests list inputs with their exact results, and a changed word or separator fails them.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "Quorrel/savedscans/SavedScanFileFailure.h"
#include "Quorrel/savedscans/SavedScanFileWorkflow.h"

namespace quorrel {
namespace {

using Validation = SavedScanDocumentValidationError;

// Wraps the payload twice, as a validation error inside a codec error, so the cases below need to
// name just the payload.
SavedScanFileFailure savedScanCodecFailure(Validation::Payload payload) {
  return SavedScanCodecError{Validation{std::move(payload)}};
}

TEST(SavedScanFileFailure, EachFailureHasItsSentenceWithTheOperationsVerb) {
  struct Case {
    SavedScanFileFailure failure;
    SavedScanFileOperationKind kind;
    std::string message;
  };
  constexpr auto opening = SavedScanFileOperationKind::open;
  constexpr auto saving = SavedScanFileOperationKind::save;
  // Sizes are shown in millions of bytes, so 67108864 becomes 67.1 MB, and 2000000 items get
  // commas. The two depth errors share one sentence that leaves out their limits. An empty source
  // label gets the general sentence about invalid data, with the verb of its operation.
  const Case cases[] = {
      {SavedScanFileOperationError::operationInProgress, opening,
       "Another saved scan is being opened or saved. Wait for it to finish, then try again."},
      {savedScanCodecFailure(Validation::InputTooLarge{67108864}), saving,
       "The scan exceeds the saved-scan limit of 67.1 MB. Scan and save a smaller folder."},
      {savedScanCodecFailure(Validation::JsonTooDeep{512}), opening,
       "The scan contains folders nested too deeply for a saved scan. Scan and save a folder farther down the tree."},
      {savedScanCodecFailure(Validation::TreeTooDeep{1024}), saving,
       "The scan contains folders nested too deeply for a saved scan. Scan and save a folder farther down the tree."},
      {savedScanCodecFailure(Validation::UnsupportedSchemaVersion{2}), opening,
       "This saved scan uses a format this version of Quorrel cannot open."},
      {savedScanCodecFailure(Validation::TooManyNodes{2000000}), saving,
       "The scan exceeds the saved-scan limit of 2,000,000 items. Scan and save a smaller folder."},
      {savedScanCodecFailure(Validation::UnsupportedFileType{}), opening, "Choose a regular Quorrel saved-scan file."},
      {savedScanCodecFailure(Validation::EmptySourceLabel{}), opening,
       "The scan could not be opened because its saved-scan data is invalid."},
      {SavedScanCodecError{FileError::fromErrno(EACCES, "write", "/ro/a.quorrelscan")}, saving,
       "The scan could not be saved. Check that the file is available and the location allows access."},
  };
  for (const Case& entry : cases) {
    // An expectation does not end the loop, so one wrong sentence does not hide the next.
    EXPECT_EQ(savedScanErrorMessage(entry.failure, entry.kind), entry.message);
  }
}

TEST(SavedScanFileWorkflow, ProposesAFileNameMadeOfTheLabelsWords) {
  EXPECT_EQ(defaultSavedScanFileName("Macintosh HD"), "Macintosh-HD.quorrelscan");
  // A label without a word in it falls back to a fixed name.
  EXPECT_EQ(defaultSavedScanFileName("/"), "Quorrel-Scan.quorrelscan");
  EXPECT_EQ(defaultSavedScanFileName("Word: 2024?"), "Word-2024.quorrelscan");
  // Backslash, no-break space and tab part words just as a space does. The no-break space takes
  // two bytes in UTF-8 yet gives one hyphen.
  EXPECT_EQ(defaultSavedScanFileName("a\\b\u00a0c\td"), "a-b-c-d.quorrelscan");
  EXPECT_EQ(savedScanPathWithExtension("/tmp/x"), "/tmp/x.quorrelscan");
  EXPECT_EQ(savedScanPathWithExtension("/tmp/x.quorrelscan"), "/tmp/x.quorrelscan");
}

}  // namespace
}  // namespace quorrel
