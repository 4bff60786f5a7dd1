/*
 * Holds the wording of the guide's questions and answers and decides which of them apply. The
 * texts are fixed and take no figures from a result; the one input is whether the scan is known to
 * cover the whole volume. The answers describe behaviour and labels that live elsewhere, such as
 * the status titles and the bands of the capacity bar, so a change there may need a change of
 * words here.
 */
#include "Quorrel/storage/StorageAccountingQuestion.h"

namespace quorrel {

// Builds a fresh list on each call, so a caller may alter its copy. Order and wording both take
// part in equality, which means that moving an entry or editing an answer makes two guide contents
// compare unequal.
std::vector<StorageAccountingQuestion> StorageAccountingQuestion::guideList(bool wholeVolumeResult) {
  // The sum in the reconciliation answer is the one the capacity bar's explanation gives. With a
  // capacity of 1000, 600 scanned, 250 free and 50 purgeable, the unexplained remainder is 100. An
  // opportunistic figure of 300 would leave that 100 unchanged, since it overlaps the others. A
  // new entry needs its own ID, and the name table in the header lists the names in the same order
  // as the enum.
  std::vector<StorageAccountingQuestion> questions{
      {ID::numbers, "What is this page measuring?",
       "It compares reported file allocations from your current scan with capacity and availability readings from "
       "Linux. Hard links count once, but separate reflinked copies can share blocks, so the file total is not "
       "uniquely occupied physical disk space."},
      {ID::reconciliation, "Which numbers should add up?",
       "When the numbers add up: volume capacity = scanned allocated + basic free + estimated purgeable + the "
       "unexplained remainder. Opportunistic availability is excluded because it overlaps the other availability "
       "values."},
      {ID::treemapDifference, "Why can this differ from the treemap or disk tools?",
       "The treemap attributes allocated bytes to scanned paths. Shared blocks (reflinks), snapshots, file-system "
       "metadata, protected content and storage shared between volumes cannot always be assigned to paths, and disk "
       "tools may describe the whole device or pool rather than this volume."},
      {ID::reclaimability, "How much space would deleting something free?",
       "This page cannot promise that amount. Allocated bytes can be shared, hard-linked, retained by snapshots or "
       "released later; basic free space is already free, purgeable space is a policy estimate, and the remainder is "
       "not classified as reclaimable."},
      {ID::partialStatus, "Why does it say Partial or Unavailable?",
       "Finishing a scan means its work ended; it does not guarantee complete coverage. The status details and the "
       "Evidence and limitations list name the cause: selected-folder scope, unreadable or excluded paths, a running "
       "scan, missing capacity readings, conflicting values or unavailable snapshot evidence."},
      {ID::refresh, "What does Refresh update?",
       "Refresh rereads filesystem capacity and local restore-point inventory. It uses the current Quorrel scan and "
       "never rescans the file tree; the scan is started or refreshed in the main window when file attribution may "
       "have changed."},
      {ID::unreadable, "Where are the files Quorrel could not read?",
       "Expand the unreadable-path evidence on this page, or open Coverage in the main window. New scans keep a "
       "bounded list of exact observed paths and label likely system-protected locations; older scans may keep only "
       "the count."},
      {ID::exclusions, "What was excluded?",
       "Expand the exclusion evidence to review the active built-in and custom rule patterns. Quorrel reports "
       "observed rule matches but, because a pruned directory can hide descendants that were never enumerated, gives "
       "no exact excluded-file total."},
      {ID::mountBoundaries, "What is a mount boundary?",
       "It is a directory backed by another filesystem. The directory stays visible but the mounted filesystem's "
       "contents are not mixed into the scan; the boundary evidence lists the retained paths, and an "
       "unverified-identity boundary is more serious because its filesystem could not be determined safely."},
      {ID::restorePoints, "How do local restore points affect the numbers?",
       "They may retain blocks represented in purgeable or unexplained capacity, but Linux does not provide Quorrel "
       "with a defensible size for each point. The patterned marker is evidence, not a proportional area; Local "
       "Restore Points shows the verified inventory and any available action."},
      {ID::rounding, "Why can the displayed values be slightly off?",
       "Labels are rounded for readability, while the totals underneath use the full byte counts. Small differences "
       "after adding rounded labels do not mean that the arithmetic failed."},
  };
  // False stands for an unknown scope as well as a folder scan. The entry is added at the end, so
  // the eleven before it keep their positions either way: the list has eleven entries for a whole
  // volume and twelve otherwise.
  if (!wholeVolumeResult) {
    questions.push_back(
        {ID::scope, "Why does a folder scan show volume capacity?",
         "Capacity belongs to the filesystem containing the selected folder. The scanned allocation covers only that "
         "folder, so the remainder includes everything elsewhere on the volume and must not be read as system or junk "
         "data."});
  }
  return questions;
}

}  // namespace quorrel
