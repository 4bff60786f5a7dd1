/*
 * Turns a mounted volume into a picker row and defines the order of the rows.
 */
#include "Quorrel/access/ScanLocationPickerItem.h"

#include "platform/text/LocalizedStandardOrder.h"

namespace quorrel {

ScanLocationPickerItem ScanLocationPickerItem::from(const VolumeInfo& volume) {
  return {.url = volume.rootURL, .name = volume.name, .isRemovable = volume.isRemovable, .isLocal = volume.isLocal};
}

bool ScanLocationPickerItem::sortsBefore(const ScanLocationPickerItem& a, const ScanLocationPickerItem& b,
                                         const LocalizedStandardOrder& order) {
  // Two rows that are both "/" give false here, as the strict ordering that sorting needs: no item
  // may come before itself.
  if (a.url == "/") {
    return b.url != "/";
  }
  if (b.url == "/") {
    return false;
  }
  if (const std::weak_ordering byName = order.compare(a.name, b.name); byName != 0) {
    return byName < 0;
  }
  return order.compare(a.url, b.url) < 0;
}

}  // namespace quorrel
