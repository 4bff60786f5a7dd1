#pragma once

#include <QToolButton>

#include "Quorrel/coverageviews/CompletenessWording.h"

namespace quorrel {

// The small button every completeness chip is: the state's label beside its symbol in a semibold
// caption, tinted, either bordered (the main visualisation's) or on a tinted capsule (a secondary
// surface's). Restyles itself when the palette changes.
class CompletenessChipButton final : public QToolButton {
 public:
  enum class Form { bordered, capsule };

  CompletenessChipButton(Form form, QWidget* parent = nullptr);

  void setLook(CompletenessState state, CompletenessChipLook look);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  void restyle();

  Form form_;
  CompletenessChipLook look_{"questionmark.circle", CompletenessTint::secondary};
};

}  // namespace quorrel
