/*
 * Puts an accounting result into words at two levels: one headline with a tone, and four facts
 * that explain it. The headline is picked by the first matching case, while each fact is worked
 * out from its own field whatever the headline says. The two can therefore differ in emphasis, as
 * when an unavailable accounting still reports conflicting arithmetic.
 */
#include "Quorrel/storage/StorageAccountingStatusPresentation.h"

namespace quorrel {
namespace {

using StatusFact = StorageAccountingStatusPresentation::Fact;

StatusFact scanScopeFact(StorageAccountingScanScope scope) {
  switch (scope) {
    case StorageAccountingScanScope::wholeVolume:
      return {"Scan scope", "Whole volume", "The scan root and the capacity reading refer to the same mounted volume."};
    case StorageAccountingScanScope::subtree:
      return {"Scan scope", "Selected folder",
              "File attribution covers only the selected folder, while capacity describes its entire containing "
              "volume."};
    // Leaves the switch for the return below, which then also serves any value outside the enum.
    // The two functions after this one end the same way.
    case StorageAccountingScanScope::unknown: break;
  }
  return {"Scan scope", "Unverified", "Quorrel could not establish how the scan root relates to the capacity reading."};
}

// Not checkable and conflicting are kept apart: the first means a required value is missing, the
// second that the values present can't all be right.
StatusFact arithmeticFact(StorageAccountingConsistency consistency) {
  switch (consistency) {
    case StorageAccountingConsistency::consistent:
      return {"Arithmetic", "Adds up", "Every required value is usable and fits within the capacity total."};
    case StorageAccountingConsistency::indeterminate:
      return {"Arithmetic", "Not checkable", "At least one required capacity or scan value is unavailable."};
    case StorageAccountingConsistency::inconsistent: break;
  }
  return {"Arithmetic", "Conflicting", "At least one reading is invalid or the categories exceed total capacity."};
}

StatusFact enumerationFact(StorageEnumerationCoverage coverage) {
  switch (coverage) {
    case StorageEnumerationCoverage::complete:
      return {"Enumeration", "Complete", "The selected filesystem was enumerated within its reported scope."};
    case StorageEnumerationCoverage::partial:
      return {"Enumeration", "Partial",
              "Unreadable paths, exclusions, an incomplete scan, or an unverified boundary limits attribution."};
    case StorageEnumerationCoverage::unavailable: break;
  }
  return {"Enumeration", "Unavailable", "No usable whole-root scan coverage evidence is attached."};
}

}  // namespace

StorageAccountingStatusPresentation StorageAccountingStatusPresentation::of(const StorageAccountingResult& result) {
  StorageAccountingStatusPresentation status;
  // Tested first, so a result with nothing usable is not presented as a conflict even when its
  // consistency is inconsistent.
  if (result.completeness == StorageAccountingCompleteness::unavailable) {
    status = {"Storage accounting unavailable", "No usable capacity or scan-allocation reading is available yet.",
              Tone::unavailable, {}};
  } else if (result.consistency == StorageAccountingConsistency::inconsistent) {
    status = {"Storage readings don't add up",
              "At least one reading is impossible or does not fit inside the reported capacity.", Tone::problem, {}};
  } else if (result.consistency == StorageAccountingConsistency::consistent &&
             result.completeness == StorageAccountingCompleteness::complete) {
    status = {"Whole-volume accounting adds up",
              "The required readings fit the capacity total and the scan reports complete coverage.", Tone::positive,
              {}};
  } else {
    // Takes what is left: consistent readings without complete coverage, and indeterminate
    // arithmetic even when completeness is complete.
    status = {"Partial accounting",
              "Useful values are available, but they do not establish a complete disk breakdown.", Tone::caution, {}};
  }
  // Must follow the branches, because each assigns the whole struct and leaves the facts empty.
  // The deletion forecast is the same for every result.
  status.facts = {scanScopeFact(result.scanScope), arithmeticFact(result.consistency),
                  enumerationFact(result.provenance.enumerationCoverage),
                  {"Deletion forecast", "Not provided",
                   "Allocated bytes and availability estimates do not predict how much capacity deleting an item will "
                   "release."}};
  return status;
}

}  // namespace quorrel
