#pragma once

#include <QImage>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "Quorrel/storage/LocalSnapshotInspectorPresentation.h"

namespace quorrel {

// The restore points inspector as pictures show it, for the volume of a photo library: two
// restore points and a system update snapshot. `name` is "two-restore-points" (purge available),
// "read-only", "no-restore-points", "purging" or "purge-failed"; nothing for another name.
std::optional<LocalSnapshotInspectorState> localSnapshotInspectorPreviewState(std::string_view name);

// The time the preview's ages are counted to.
Timestamp localSnapshotInspectorPreviewNow();

// The sheet in that state, drawn offscreen at the application's scale and in its palette.
std::expected<QImage, std::string> localSnapshotInspectorPreviewImage(std::string_view name);

}  // namespace quorrel
