/*
 * Builds a dark QPalette by value: one colour per role for all colour groups first, then a greyer
 * text for the Disabled group alone.
 */
#include "tools/widget-appearance/DarkWidgetPalette.h"

namespace quorrel {

QPalette darkWidgetPalette() {
  // Roles not set below, such as Link, keep their default colours.
  QPalette palette;
  const QColor window(0x2b, 0x2b, 0x2e);
  const QColor text(0xe8, 0xe8, 0xea);
  for (const auto role : {QPalette::Window, QPalette::Button}) {
    palette.setColor(role, window);
  }
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText, QPalette::BrightText}) {
    palette.setColor(role, text);
  }
  palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x20));
  palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x36));
  palette.setColor(QPalette::PlaceholderText, QColor(0x9a, 0x9a, 0xa0));
  // The bevel shades must stay ordered around the button's 0x2b: Light 0x4a, Midlight 0x3c, then
  // Mid 0x24, Dark 0x1a and black, or raised edges would look sunken.
  palette.setColor(QPalette::Light, QColor(0x4a, 0x4a, 0x4e));
  palette.setColor(QPalette::Midlight, QColor(0x3c, 0x3c, 0x40));
  palette.setColor(QPalette::Mid, QColor(0x24, 0x24, 0x26));
  palette.setColor(QPalette::Dark, QColor(0x1a, 0x1a, 0x1c));
  palette.setColor(QPalette::Shadow, Qt::black);
  palette.setColor(QPalette::Highlight, QColor(0x3d, 0x7e, 0xd8));
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::ToolTipBase, window);
  palette.setColor(QPalette::ToolTipText, text);
  // A control that cannot act must look so.
  for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
    // The two-argument setColor writes every group, Disabled included, so this has to run after
    // the loop that sets the text roles.
    palette.setColor(QPalette::Disabled, role, QColor(0x6e, 0x6e, 0x74));
  }
  return palette;
}

}  // namespace quorrel
