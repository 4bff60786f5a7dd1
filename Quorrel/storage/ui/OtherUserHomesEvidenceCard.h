#pragma once

#include <QWidget>

#include "Quorrel/coverageviews/UnreadableItemsEnvironmentActions.h"
#include "Quorrel/storage/OtherUserHomesEvidenceCardContent.h"

class QAbstractButton;

namespace quorrel {

// "Other user folders", "Size unknown", and a button that opens the viewer's Unreadable Items
// window with those homes among its rows; disabled when there is no window to open.
class OtherUserHomesEvidenceCard final : public QWidget {
 public:
  OtherUserHomesEvidenceCard(const OtherUserHomesEvidenceCardContent& content, UnreadableItemsEnvironmentActions actions,
                             QWidget* parent = nullptr);

  QAbstractButton* button() const { return button_; }

 private:
  QAbstractButton* button_;
};

}  // namespace quorrel
