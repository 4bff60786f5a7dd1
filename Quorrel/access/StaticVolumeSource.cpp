/*
 * Sends the fixed list into a fresh stream on each call and finishes it before handing it over.
 */
#include "Quorrel/access/StaticVolumeSource.h"

namespace quorrel {

ScanLocationVolumeSource::~ScanLocationVolumeSource() = default;

std::shared_ptr<StaticVolumeSource::VolumeListStream> StaticVolumeSource::volumeUpdates(bool) {
  auto stream = std::make_shared<VolumeListStream>(1);
  stream->send(volumes);
  stream->finish();
  return stream;
}

}  // namespace quorrel
