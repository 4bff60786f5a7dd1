#pragma once

#include <string>
#include <string_view>

#include "Quorrel/savedscans/SavedScanFileFailure.h"
#include "core/documents/savedscan/ImportedSavedScanDocument.h"
#include "core/documents/savedscan/SavedScanExportSnapshot.h"
#include "core/documents/savedscan/SavedScanImportPolicy.h"
#include "core/index/tree/IndexNode.h"

namespace quorrel {

// The file type of saved scans, as the file dialogs filter it and the desktop knows it.
inline constexpr std::string_view savedScanFileExtension = "quorrelscan";
inline constexpr std::string_view savedScanMimeType = "application/x-ca.norrick.quorrel.saved-scan";
inline constexpr std::string_view savedScanFileFilter = "Quorrel saved scan (*.quorrelscan)";
inline constexpr std::string_view savedScanOpenPanelMessage = "Open a Quorrel saved scan as a read-only local document.";
inline constexpr std::string_view savedScanSavePanelMessage =
    "Saved scans contain local file and folder names. Choose a location you trust.";

// The proposed file name of a scan labelled `label`: its words (split at "/", ":", "\", "?" and
// white space) joined by "-", "Quorrel-Scan" when none is left, with the saved-scan extension.
std::string defaultSavedScanFileName(std::string_view label);

// A path chosen in a save dialog, with the saved-scan extension added when it has none.
std::string savedScanPathWithExtension(const std::string& path);

// A saved-scan file read, checked and rebuilt into its index tree off the main queue.
struct PreparedSavedScanImport {
  ImportedSavedScanDocument imported;
  IndexNode snapshot;
};

// Both run on the saved-scan file queue: they block on the file system.
SavedScanFileResult<PreparedSavedScanImport> prepareSavedScanImport(const std::string& path,
                                                                    const SavedScanImportPolicy& policy);
SavedScanFileResult<void> writeSavedScanDocument(const SavedScanExportSnapshot& snapshot, const std::string& path,
                                                 const SavedScanImportPolicy& policy);

}  // namespace quorrel
