#pragma once

#include <QFrame>

#include "Quorrel/coverageviews/SecondaryCompletenessStatus.h"

namespace quorrel {

// The evidence behind a secondary chip, 330 wide: status and scope, the summary, a row per
// assessment, what is missing, and where to look next.
class SecondaryCompletenessEvidencePopover final : public QFrame {
 public:
  static constexpr std::string_view closingText =
      "Open Scan Coverage in the main window to review the observed boundaries and paths Quorrel could not read.";

  explicit SecondaryCompletenessEvidencePopover(const SecondaryCompletenessStatus& status, QWidget* parent = nullptr);
};

}  // namespace quorrel
