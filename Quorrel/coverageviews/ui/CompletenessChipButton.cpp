/*
 * Turns a completeness state into a labelled tool button whose colours come from a style sheet.
 * The constructor, setLook and palette changes all end in restyle, which rebuilds the icon and the
 * sheet from form_ and look_. setLook therefore has to store the new look before it restyles.
 */
#include "Quorrel/coverageviews/ui/CompletenessChipButton.h"

#include <QEvent>
#include <QGuiApplication>

#include "Quorrel/coverageviews/ui/CompletenessChipStyle.h"
#include "Quorrel/symbols/render/SymbolIcons.h"

namespace quorrel {

CompletenessChipButton::CompletenessChipButton(Form form, QWidget* parent) : QToolButton(parent), form_(form) {
  setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  setFont(completenessFont(*this, 0.85, QFont::DemiBold));
  setIconSize(QSize(12, 12));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);  // never truncated
  setCursor(Qt::PointingHandCursor);
  restyle();
}

void CompletenessChipButton::setLook(CompletenessState state, CompletenessChipLook look) {
  setText(completenessText(completenessStateTitle(state)));
  look_ = look;
  restyle();
}

// The base class handles the event first; restyle then recomputes the tint, which matters for the
// secondary tint because it is derived from the palette.
void CompletenessChipButton::changeEvent(QEvent* event) {
  QToolButton::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) {
    restyle();
  }
}

void CompletenessChipButton::restyle() {
  // The surroundings' palette: the style sheet below rewrites this button's own text colour.
  const QPalette surroundings = parentWidget() != nullptr ? parentWidget()->palette() : QGuiApplication::palette();
  const QColor tint = completenessTintColor(look_.tint, surroundings);
  setIcon(SymbolIcons::tinted(look_.symbol, tint));
  const QString text = completenessCssColor(tint);
  QString sheet;
  if (form_ == Form::capsule) {
    const QString fill = completenessCssColor(withCompletenessOpacity(tint, 0.12));
    sheet = (QStringLiteral("QToolButton { color: %1; background: %2; border: none; border-radius: 10px;"
                            " padding: 4px 8px; }")
                 .arg(text, fill));
  } else {
    const QString border = completenessCssColor(withCompletenessOpacity(tint, 0.5));
    sheet = (QStringLiteral("QToolButton { color: %1; border: 1px solid %2; border-radius: 5px;"
                            " padding: 2px 6px; }")
                 .arg(text, border));
  }
  // Setting a style sheet can itself cause a palette change, which returns here through
  // changeEvent. That second pass builds the same sheet, so this comparison ends the loop.
  if (sheet != styleSheet()) {
    setStyleSheet(sheet);
  }
}

}  // namespace quorrel
