#pragma once

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

#include "core/documents/baseline/BaselineDecodeError.h"
#include "core/documents/baseline/BaselineDocument.h"
#include "core/documents/baseline/BaselineEncodeError.h"
#include "core/index/metadata/FilesystemMetadataSnapshot.h"
#include "core/index/tree/IndexNode.h"
#include "platform/time/Timestamp.h"

namespace quorrel {

// Writes and reads the baseline file of a Growth starting scan: one scanned tree (every item's
// name, kind and size) with its optional item metadata and the scan's metadata coverage, in a
// compact binary form (BaselineFormat.h has the layout). Knows nothing of file names or folders:
// it turns a tree into bytes and bytes into a document. No state; every function may run on any
// thread.
//
// Names are bytes and are ordered by their bytes, as the index orders them; a name that is not
// UTF-8 is stored losslessly (BaselineString.h).
class BaselineCodec {
 public:
  BaselineCodec() = delete;

  // The deepest item a file may hold (the root is at depth 0) and the most children of one item:
  // the reader refuses anything beyond, so the writer refuses to write it.
  static constexpr std::int64_t kMaximumDepth = 1024;
  static constexpr std::uint64_t kMaximumChildCount = 5'000'000;

  // The file of `root`'s tree, in the current version (2): every item's metadata as `metadata`
  // binds it, negative sizes written as 0. One pass over the tree with an explicit stack. Fails,
  // producing nothing, when an item lies deeper than kMaximumDepth or a folder holds more than
  // kMaximumChildCount items.
  static std::expected<std::string, BaselineEncodeError> encode(const IndexNode& root, std::string_view volumeKey,
                                                                Timestamp createdAt, std::string_view appVersion,
                                                                const FilesystemMetadataSnapshot& metadata);

  // What decode keeps of the item records: all of them, or none (each is still read and checked
  // as strictly, and counted in the coverage, so a file reads or fails alike either way). Keeping
  // none saves most of the reading's memory and time for a caller that needs only the tree.
  enum class ItemRecords { kept, checkedOnly };

  // The document in a whole file of version 1 or 2. A file reads completely or not at all: a bad
  // header, data that ends early, or anything malformed (BaselineMalformation) is an error. Bytes
  // after the tree are ignored; the header totals are reported beside the recounted ones, never
  // judged. A damaged child count cannot make the reader reserve more than the bytes left. The
  // item records are made in blocks: a record kept from the document keeps its block alive.
  static std::expected<BaselineDocument, BaselineDecodeError> decode(std::string_view bytes,
                                                                      ItemRecords records = ItemRecords::kept);

  // Only the creation date of the header, from the first 16 bytes, so that a caller showing when
  // a starting scan was taken reads no more than that.
  static std::expected<Timestamp, BaselineDecodeError> peekCreatedAt(std::string_view bytes);
};

}  // namespace quorrel
