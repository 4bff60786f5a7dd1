#pragma once

namespace quorrel {

// Where a viewer's scan stands.
enum class ViewerScanState { scanning, aborted, complete };

}  // namespace quorrel
