#pragma once

class QObject;
class QWidget;

namespace quorrel {

// Whether a plain key press (Space for Quick Look) may act on a viewer's list selection rather
// than go to what has the focus: yes for a list, tree or table; no for an edit, spin box, button,
// slider, combo box or scroll area, or anything inside one. Otherwise only when plain widgets
// count (`plainWidgetsCount`): one inside `content`, or the window itself when nothing in it has
// the focus. Pass QApplication::focusWidget(), or the window when that is null.
bool responderTakesListKeys(const QObject* responder, const QWidget* content, bool plainWidgetsCount);

}  // namespace quorrel
