/*
 * Cancels the stream when the last shared reference to this object goes, which may be one held by
 * a pending asynchronous read; a cancelStream() made earlier turns that later cancel into a no-op.
 */
#include "core/scanner/ScanEventIteratorLifetime.h"

#include <utility>

#include "core/scanner/ScanEventStreamLifetime.h"

namespace quorrel {

ScanEventIteratorLifetime::ScanEventIteratorLifetime(std::shared_ptr<ScanEventStreamLifetime> lifetime)
    : lifetime_(std::move(lifetime)) {}

ScanEventIteratorLifetime::~ScanEventIteratorLifetime() { cancelStream(); }

void ScanEventIteratorLifetime::cancelStream() { lifetime_->cancel(); }

}  // namespace quorrel
