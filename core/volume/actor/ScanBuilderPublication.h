#pragma once

#include "core/index/builder/ScanBuilder.h"

namespace quorrel {

// Turns a scan builder's tree into a version to publish: while the scan runs a snapshot without
// item metadata (interim versions carry none), at its end the final tree with the builder's
// metadata store. The builder's allocation accounting is marked in flight while a first snapshot
// is built, and its ownership tracker starts afresh afterwards: what it tracked is shared with the
// published version from then on, and kept there it would stay alive for the whole scan.
struct ScanBuilderPublication {
  static ScanBuilder::FinalizedTree convert(ScanBuilder& builder, bool finalizes);
};

}  // namespace quorrel
