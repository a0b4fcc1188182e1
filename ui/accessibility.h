#pragma once

#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;

namespace quarnel::ui {

class Announcer;
class CaptionLabel;

// What a screen reader finds in the two windows. Qt's own accessibility covers most controls,
// and the window tables give names and buddies where a caption does not say enough; this adds
// what neither can know: the roles of the program's own widgets, the radio role of the hiding
// options (they are not auto-exclusive, so Qt would report them as check boxes), numbers
// hidden from the reader as from the eye, and the drill display read as one sentence. A reader
// speaks a change only on the control with the focus, so each new problem, the end of a drill
// and the lists' values are also said through an announcer (ui/announcer.h).

// Installs the accessibility factory for the program's own widget classes; idempotent. Qt
// makes and keeps a control's interface as soon as the control is built, so this comes first.
void installAccessibleInterfaces();

// Keeps the display's accessible name the problem on screen as a sentence, and the name of a
// hidden number "几", for as long as the display exists; each new problem, once the counter
// shows it, is said through `announcer`, and "停止了" when the counter is cleared.
void readProblemAsSentence(QGroupBox &display, CaptionLabel &whole, CaptionLabel &part1,
                           CaptionLabel &part2, CaptionLabel &counter, Announcer &announcer);

// Says the list's label and value when it takes the focus, and its new value on every change.
void readListValue(QLabel &label, QComboBox &list, Announcer &announcer);

// The problem as the display shows it, "10可以分成3和7", a hidden number read as "几", the
// word a maths class reads a blank by ("8可以分成几和5").
[[nodiscard]] QString problemSentence(const QLabel &whole, const QLabel &part1,
                                      const QLabel &part2);

// The About text as it reads on screen: paragraphs without their indent, and the address in
// the run of spaces that the red link lies over.
[[nodiscard]] QString readableAboutText(const QString &text, const QString &address);

// What a reader is told in place of a hidden number.
inline constexpr char16_t hiddenNumber = u'几';

} // namespace quarnel::ui
