#pragma once

#include <QString>

class QLabel;
class QWidget;

namespace quarnel::ui {

// What a screen reader finds in the two windows. Qt's own accessibility covers most controls;
// this adds what it cannot know: names for pictures and for the caption broken over two lines,
// the labels beside the drop-down lists, the radio role of the hiding options (they are not
// auto-exclusive, so Qt would report them as check boxes), numbers hidden from the reader as
// from the eye, and the drill display read as one sentence. A reader speaks a change only on
// the control with the focus, so each new problem, the end of a drill and the lists' values
// are also said through an announcer (ui/announcer.h).

// Installs the accessibility factory for the program's own widget classes; idempotent. Qt
// makes and keeps a control's interface as soon as the control is built, so this comes first.
void installAccessibleInterfaces();

// The main window after its controls are built (with the interfaces installed).
void makeMainWindowAccessible(QWidget &window);

// The About window after its controls are built and its link is set.
void makeAboutWindowAccessible(QWidget &window);

// The problem as the display shows it, "10可以分成3和7", a hidden number read as "几", the
// word a maths class reads a blank by ("8可以分成几和5").
[[nodiscard]] QString problemSentence(const QLabel &whole, const QLabel &part1,
                                      const QLabel &part2);

// What a reader is told in place of a hidden number.
inline constexpr char16_t hiddenNumber = u'几';

} // namespace quarnel::ui
