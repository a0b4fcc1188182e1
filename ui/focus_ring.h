#pragma once

class QWidget;

namespace quarnel::ui {

// Draws a ring around whichever control of `window` has the keyboard focus, however it got
// there and whatever the skin paints. Skins restyle the controls through style sheets, and
// Fusion under them draws a focus rectangle only after a key has moved the focus, and never
// on a drop-down list: a list with the focus looked exactly like one without.
void showFocusPlainly(QWidget &window);

} // namespace quarnel::ui
