/*
 * Pins down the small value types that actions pass around: the error with its wording and
 * recovery location, the request kind with its confirmation rules, the command-line operation
 * names and request equality. The tests build values, call one function or operator on them and
 * compare the result, so they touch no disk and need no order among themselves. The wording is
 * compared whole, so changing one character of a message means changing its row here.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <string>
#include <vector>

#include "Quorrel/actions/ActionError.h"
#include "Quorrel/actions/ActionRequest.h"
#include "Quorrel/actions/ActionRequestKind.h"
#include "Quorrel/actions/FileActionOperation.h"

namespace quorrel {
namespace {

// Pairs an error with the full sentence a person is to read, so a new case needs only one more
// row.
struct ErrorTextCase {
  ActionError error;
  std::string text;
};

// Most file messages show just the last path component, so /Data/report.pdf reads as report.pdf.
// targetMissing, pathOutsideRoot and the wrapped delete error keep the full path.
TEST(ActionErrorTest, WordsEveryCaseForPeople) {
  // Every row is built through a factory or of(), the latter for codes that carry no payload. The
  // space rows trace the division: 1'999'999 bytes gives 1 MB, 999'999 gives 0 MB and -2'500'000
  // gives -2 MB.
  const std::vector<ErrorTextCase> cases{
      {ActionError::targetMissing("/Data/a b/report.pdf"), "File no longer exists: /Data/a b/report.pdf"},
      {ActionError::targetChanged("/Data/report.pdf"),
       "report.pdf changed after you confirmed it. Nothing was changed; review it again and retry."},
      {ActionError::destinationOccupied("/Data/report.pdf"),
       "A new item now occupies report.pdf. The trashed item was left untouched."},
      {ActionError::rollbackRecovered("/Data/report.pdf", "/Data/Recovered X - report.pdf"),
       "The action failed. report.pdf was restored as Recovered X - report.pdf. Choose Show in File Manager to "
       "locate it."},
      {ActionError::rollbackFailed("/Data/report.pdf", "/Data/Quorrel Recovery X"),
       "The action failed and the system prevented automatic restoration of report.pdf. Open its recovery "
       "location in File Manager to recover it."},
      {ActionError::rollbackLocationUnknown("/Data/report.pdf", "/Data"),
       "The action reported an error after report.pdf left its recovery folder. Check Trash and the original "
       "folder in File Manager before trying again."},
      {ActionError::outputCollision("/Data/report.zip"), "A file already exists at report.zip."},
      // Decimal megabytes, truncated toward zero, negative counts as they are.
      {ActionError::insufficientSpace(1'999'999, 999'999), "Not enough space: need ~1 MB, have 0 MB free."},
      {ActionError::insufficientSpace(-2'500'000, 0), "Not enough space: need ~-2 MB, have 0 MB free."},
      {ActionError::appleScriptFailed("no archiver"), "Compress failed: no archiver"},
      {ActionError::compressProducedNoArchive("/Data/report.pdf"),
       "Compress finished but no archive was produced near report.pdf."},
      {ActionError::underlying(FileError::fromErrno(EACCES, "delete", "/Data/x")),
       "Could not delete \u201C/Data/x\u201D: permission denied."},
      // The target's full path, the root exactly as configured.
      {ActionError::pathOutsideRoot("/Data2/x", "/Data/"),
       "Refusing destructive action: /Data2/x resolves outside the volume root /Data/."},
      {ActionError::targetIsScanRoot("/Data", "/Data"),
       "Refusing destructive action on the scan root itself. Choose an item inside the scan instead."},
      {ActionError::of(ActionErrorCode::aiModelCompressionUnavailable),
       "Compression is unavailable for recognized AI model storage."},
      {ActionError::of(ActionErrorCode::cancelled), "Cancelled."},
      {ActionError::of(ActionErrorCode::safeModeEnabled),
       "Read-Only Mode is on. This filesystem action is unavailable until you turn Read-Only Mode off in Settings "
       "> Safety."},
      {ActionError::of(ActionErrorCode::safeRootRequired),
       "This action is unavailable until Quorrel has a selected folder or volume."},
      {ActionError::of(ActionErrorCode::operationAccessUnavailable),
       "Quorrel can no longer access this authorized location. Re-authorize it and try again."},
  };
  for (const ErrorTextCase& testCase : cases) {
    // The code text is printed on failure because the loop gives every row the same source
    // position.
    EXPECT_EQ(testCase.error.errorDescription(), testCase.text) << testCase.error.codeText();
  }
}

// The byte 0xFF can't occur in valid UTF-8, so the description has to spell it out as \x{FF}
// instead of passing it on. The literal works because n is no hex digit and ends the escape; a
// following letter from a to f would be read as part of it.
TEST(ActionErrorTest, ShowsNamesThatAreNotUTF8InTheirDisplayForm) {
  EXPECT_EQ(ActionError::targetChanged("/Data/bad\xFFname").errorDescription(),
            "bad\\x{FF}name changed after you confirmed it. Nothing was changed; review it again and retry.");
}

// The recovery location is the second argument of the three rollback factories. For
// rollbackLocationUnknown that is the folder /d, since the item's own place isn't known.
TEST(ActionErrorTest, OnlyTheRollbackCasesHaveARecoveryLocation) {
  EXPECT_EQ(ActionError::rollbackRecovered("/d/a", "/d/Recovered a").recoveryLocation(), "/d/Recovered a");
  EXPECT_EQ(ActionError::rollbackFailed("/d/a", "/d/Quorrel Recovery 1").recoveryLocation(), "/d/Quorrel Recovery 1");
  EXPECT_EQ(ActionError::rollbackLocationUnknown("/d/a", "/d").recoveryLocation(), "/d");
  // Errors without a rollback yield an empty optional, not an empty path, so a caller can tell
  // that there is nothing to show.
  EXPECT_EQ(ActionError::targetMissing("/d/a").recoveryLocation(), std::nullopt);
  EXPECT_EQ(ActionError::destinationOccupied("/d/a").recoveryLocation(), std::nullopt);
}

TEST(ActionErrorTest, EqualityComparesTheCaseAndItsPayload) {
  EXPECT_EQ(ActionError::targetMissing("/a"), ActionError::targetMissing("/a"));
  // The path is the same here, so only the case can make the two differ.
  EXPECT_NE(ActionError::targetMissing("/a"), ActionError::targetChanged("/a"));
  // The root is compared as text: /r and /r/ are different payloads, even though they name one
  // folder.
  EXPECT_NE(ActionError::pathOutsideRoot("/a", "/r"), ActionError::pathOutsideRoot("/a", "/r/"));
  // Operation and path agree, so the inequality rests on the errno alone.
  EXPECT_NE(ActionError::underlying(FileError::fromErrno(EIO, "delete", "/a")),
            ActionError::underlying(FileError::fromErrno(EACCES, "delete", "/a")));
}

TEST(ActionRequestKindTest, NamesAndConfirmationsOfEachKind) {
  using K = ActionRequestKind;
  EXPECT_EQ(actionTitle(K::reveal), "Reveal in File Manager");
  EXPECT_EQ(actionTitle(K::moveToTrash), "Move to Trash");
  EXPECT_EQ(actionTitle(K::delete_), "Delete Permanently");
  EXPECT_EQ(actionTitle(K::compress), "Compress");
  // The answers are gathered in the order reveal, trash, delete, compress, so one comparison
  // covers the four kinds and a failure prints the whole row.
  EXPECT_EQ((std::vector<bool>{requiresConfirmation(K::reveal), requiresConfirmation(K::moveToTrash),
                               requiresConfirmation(K::delete_), requiresConfirmation(K::compress)}),
            (std::vector<bool>{false, true, true, false}));
  // Permanent deletion is the one kind that asks twice; moving to Trash asks once.
  EXPECT_EQ((std::vector<bool>{requiresSecondConfirmation(K::reveal), requiresSecondConfirmation(K::moveToTrash),
                               requiresSecondConfirmation(K::delete_), requiresSecondConfirmation(K::compress)}),
            (std::vector<bool>{false, false, true, false}));
}

TEST(FileActionOperationTest, ReadsOnlyTheExactCommandLineIdentifiers) {
  EXPECT_EQ(fileActionOperation("reveal"), FileActionOperation::reveal);
  EXPECT_EQ(fileActionOperation("move-to-trash"), FileActionOperation::moveToTrash);
  EXPECT_EQ(fileActionOperation("delete"), FileActionOperation::delete_);
  EXPECT_EQ(fileActionOperation("compress"), FileActionOperation::compress);
  EXPECT_EQ(fileActionOperation("restore-from-trash"), FileActionOperation::restoreFromTrash);
  // These are near misses: wrong case, the enumerator's spelling instead of the hyphenated one, a
  // mere prefix of restore-from-trash, and nothing at all. Each must give an empty optional, not
  // the closest match.
  for (const char* unknown : {"Reveal", "moveToTrash", "restore", ""}) {
    EXPECT_EQ(fileActionOperation(unknown), std::nullopt) << unknown;
  }
}

TEST(ActionRequestTest, ARequestWithoutAReviewedIdentityEqualsOnlyAnotherWithout) {
  ActionRequest without;
  without.kind = ActionRequestKind::delete_;
  without.target = "/Data/a";
  ActionRequest with = without;
  // Assigning a default value engages the optional, which is what allows the next line to write
  // through it. The two requests agree in kind and target, so the comparison depends on the
  // precondition alone.
  with.reviewedPrecondition = ActionTargetPrecondition{};
  with.reviewedPrecondition->inode = 2;
  // Comparing with a fresh copy shows that equality goes by value and not by object identity.
  EXPECT_EQ(without, ActionRequest(without));
  EXPECT_NE(without, with);
  EXPECT_EQ(with, ActionRequest(with));
}

}  // namespace
}  // namespace quorrel
