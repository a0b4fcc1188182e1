#pragma once

#include <QString>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;

namespace quarnel::ui {

class Announcer;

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

// Reads the drill display to a screen reader: keeps the display's accessible name the problem on
// screen as a sentence and a hidden number's name "几", and says each new problem and the end of
// a drill through the announcer. It watches nothing: whatever draws the numbers tells it
// (ui/main_window_view.cpp).
class ProblemReader final
{
public:
    // Before the first problem the display shows its captions "和", "数1" and "数2", and the
    // sentence reads them as they stand: the form in which the pupil will speak every problem.
    ProblemReader(QGroupBox &display, QLabel &whole, QLabel &part1, QLabel &part2,
                  Announcer &announcer);

    // A number's caption or visibility has changed.
    void followNumbers();
    // A new problem stands whole on the display. Said each time, also when it reads as the
    // last one did.
    void sayProblem();
    void sayStopped();

private:
    QGroupBox &m_display;
    std::array<QLabel *, 3> m_numbers;
    Announcer &m_announcer;
};

// Says the list's label and value when it takes the focus, and its new value on every change.
void readListValue(QLabel &label, QComboBox &list, Announcer &announcer);

// The problem as the display shows it, "10可以分成3和7", a hidden number read as "几", the
// word a maths class reads a blank by ("8可以分成几和5").
[[nodiscard]] QString problemSentence(const QLabel &whole, const QLabel &part1,
                                      const QLabel &part2);

// What a reader is told in place of a hidden number.
inline constexpr char16_t hiddenNumber = u'几';

} // namespace quarnel::ui
