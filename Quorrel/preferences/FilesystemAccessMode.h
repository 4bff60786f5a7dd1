#pragma once

namespace quorrel {

// The first-run choice: look only (Read-Only Mode), or also allow clean-up actions.
enum class FilesystemAccessMode { readOnly, cleanupEnabled };

}  // namespace quorrel
