/*
 * Keeps a sorted copy of the volume source's latest list and a selection held as a URL, and passes
 * the user's choices to the owner's callbacks. Lists arrive through a chain of single receives on
 * the main queue: each handler applies its list, then asks for the next, until the stream ends or
 * the model lets go of it. A new list replaces the old one whole, so the selected row is looked up
 * again by URL when it is needed.
 */
#include "Quorrel/access/ScanLocationPickerViewModel.h"

#include <algorithm>

#include "platform/text/LocalizedStandardOrder.h"
#include "platform/format/DisplayText.h"

namespace quorrel {

std::shared_ptr<ScanLocationPickerViewModel> ScanLocationPickerViewModel::make(
    Executor& mainQueue, std::shared_ptr<ScanLocationVolumeSource> volumeSource, bool requiresAuthorizationConfirmation) {
  std::shared_ptr<ScanLocationPickerViewModel> model(
      new ScanLocationPickerViewModel(mainQueue, std::move(volumeSource), requiresAuthorizationConfirmation));
  // Must wait until the shared_ptr owns the model: receiveNextList uses weak_from_this, which
  // gives an empty pointer inside the constructor, and the first list would then be dropped and
  // the chain would end.
  model->watchVolumes();
  return model;
}

ScanLocationPickerViewModel::ScanLocationPickerViewModel(Executor& mainQueue,
                                                         std::shared_ptr<ScanLocationVolumeSource> volumeSource,
                                                         bool requiresAuthorizationConfirmation)
    : mainQueue_(mainQueue),
      volumeSource_(std::move(volumeSource)),
      requiresAuthorizationConfirmation_(requiresAuthorizationConfirmation) {}

ScanLocationPickerViewModel::~ScanLocationPickerViewModel() = default;

void ScanLocationPickerViewModel::watchVolumes() {
  stream_ = volumeSource_->volumeUpdates(false);
  receiveNextList();
}

// The stream is held by the model and by its source; a model that is gone or no longer follows
// the stream takes nothing more from it.
void ScanLocationPickerViewModel::receiveNextList() {
  const std::shared_ptr<ScanLocationVolumeSource::VolumeListStream> stream = stream_;
  // Weak captures keep a pending receive from holding the model or the stream alive.
  stream->receiveAsync(mainQueue_, [weakSelf = weak_from_this(), weakStream = std::weak_ptr(stream)](
                                       std::optional<ScanLocationVolumeSource::VolumeList> volumes) {
    const auto self = weakSelf.lock();
    // An empty value ends the chain. The test for a null stream_ is needed as well as the
    // comparison, because a null stream_ would equal an expired weakStream.
    if (!self || !volumes || !self->stream_ || self->stream_ != weakStream.lock()) {
      return;
    }
    self->applyVolumes(*volumes);
    self->receiveNextList();
  });
}

void ScanLocationPickerViewModel::applyVolumes(const ScanLocationVolumeSource::VolumeList& volumes) {
  std::vector<ScanLocationPickerItem> items;
  items.reserve(volumes.size());
  for (const VolumeInfo& volume : volumes) {
    items.push_back(ScanLocationPickerItem::from(volume));
  }
  const LocalizedStandardOrder order;
  std::ranges::sort(items, [&order](const ScanLocationPickerItem& a, const ScanLocationPickerItem& b) {
    return ScanLocationPickerItem::sortsBefore(a, b, order);
  });
  locations_ = std::move(items);
  // The rows are already replaced here, so a selected volume that left the list is no longer
  // found: with "/mnt/a" selected and only "/" listed, the selection is cleared before observers
  // are told.
  if (selectedLocationID_ && !selectedLocation()) {
    selectedLocationID_.reset();
  }
  changed.emit();
}

std::optional<ScanLocationPickerItem> ScanLocationPickerViewModel::selectedLocation() const {
  if (!selectedLocationID_) {
    return std::nullopt;
  }
  const auto found = std::ranges::find(locations_, *selectedLocationID_, &ScanLocationPickerItem::url);
  return found == locations_.end() ? std::nullopt : std::optional(*found);
}

std::vector<ScanLocationPickerItem> ScanLocationPickerViewModel::builtInLocations() const {
  std::vector<ScanLocationPickerItem> items;
  std::ranges::copy_if(locations_, std::back_inserter(items), &ScanLocationPickerItem::isBuiltIn);
  return items;
}

std::vector<ScanLocationPickerItem> ScanLocationPickerViewModel::mountedElsewhereLocations() const {
  std::vector<ScanLocationPickerItem> items;
  std::ranges::copy_if(locations_, std::back_inserter(items),
                       [](const ScanLocationPickerItem& item) { return !item.isBuiltIn(); });
  return items;
}

void ScanLocationPickerViewModel::setSelection(const std::optional<std::string>& url) {
  const bool listed = url && std::ranges::find(locations_, *url, &ScanLocationPickerItem::url) != locations_.end();
  selectedLocationID_ = listed ? url : std::nullopt;
  // Signals even when the selection ends up the same as before.
  changed.emit();
}

// The volume is handed over without becoming the selection, and a URL that is not listed is
// ignored.
void ScanLocationPickerViewModel::chooseLocation(const std::string& url) {
  const auto found = std::ranges::find(locations_, url, &ScanLocationPickerItem::url);
  if (found != locations_.end() && onChooseLocation) {
    onChooseLocation(*found);
  }
}

void ScanLocationPickerViewModel::startScan() {
  if (const std::optional<ScanLocationPickerItem> selected = selectedLocation(); selected && onChooseLocation) {
    onChooseLocation(*selected);
  }
}

void ScanLocationPickerViewModel::chooseFolder() {
  if (onChooseFolder) {
    onChooseFolder();
  }
}

void ScanLocationPickerViewModel::cancel() {
  if (onCancel) {
    onCancel();
  }
}

std::string ScanLocationPickerViewModel::startScanHelp() const {
  const std::optional<ScanLocationPickerItem> selected = selectedLocation();
  if (!selected) {
    return std::string(noSelectionHelp);
  }
  return "Start scanning " + displayedName(selected->name) + " \u2014 " + displayedName(selected->url);
}

void ScanLocationPickerViewModel::stopWatchingVolumes() {
  // Dropped first, so a list that arrives before the posted stop runs is ignored. The task holds
  // the source itself and does not need the model to be alive by then.
  stream_.reset();
  mainQueue_.post([source = volumeSource_] { source->stopMonitoring(); });
}

}  // namespace quorrel
