#pragma once

#include <QString>

class QGroupBox;
class QLabel;

namespace quarnel::ui {

class CaptionLabel;

// What a screen reader finds in the two windows. Qt's own accessibility covers most controls,
// and the window tables give names and buddies where a caption does not say enough; this adds
// what neither can know: the roles of the program's own widgets, the radio role of the hiding
// options (they are not auto-exclusive, so Qt would report them as check boxes), numbers
// hidden from the reader as from the eye, and the drill display read as one sentence.

// Installs the accessibility factory for the program's own widget classes; idempotent. Qt
// makes and keeps a control's interface as soon as the control is built, so this comes first.
void installAccessibleInterfaces();

// Keeps the display's accessible name the problem on screen as a sentence, and the name of a
// hidden number "？", for as long as the display exists.
void readProblemAsSentence(QGroupBox &display, CaptionLabel &whole, CaptionLabel &part1,
                           CaptionLabel &part2);

// The problem as the display shows it, "10可以分成3和7", a hidden number read as "？".
[[nodiscard]] QString problemSentence(const QLabel &whole, const QLabel &part1,
                                      const QLabel &part2);

// The About text as it reads on screen: paragraphs without their indent, and the address in
// the run of spaces that the red link lies over.
[[nodiscard]] QString readableAboutText(const QString &text, const QString &address);

// What a reader is told in place of a hidden number.
inline constexpr char16_t hiddenNumber = u'？';

} // namespace quarnel::ui
