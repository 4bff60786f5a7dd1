#pragma once

#include <QImage>

#include <expected>
#include <string>

#include "Quorrel/actions/ActionRequestKind.h"
#include "Quorrel/actions/PendingConfirmation.h"
#include "tools/quorrel-ui-shot/ShotRegistry.h"

namespace quorrel {

// The confirmation dialog of a move to the Trash or a deletion at `stage`, for the item the
// settings name, as the viewer window opens it.
std::expected<QImage, std::string> renderActionConfirmationShot(const DialogShotSettings& settings,
                                                                ActionRequestKind kind,
                                                                PendingConfirmation::Stage stage);

}  // namespace quorrel
