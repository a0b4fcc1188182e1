// The main window on the offscreen platform: its definition (controls, places, looks, items,
// stacking and tab order) and the keys.
//
// Not here: the event bindings to the drill and the hiding modes (tests/app, where they are
// made), the outer size and place on a real screen, the numbers inside the diagram's boxes and
// the drill's real timing (tests/e2e, under Xvfb and a window manager), and the sound itself
// (tests/audio).
#include "tests/support/named_control.h"
#include "ui/drop_down_list.h"
#include "ui/main_window.h"
#include "ui/picture_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <memory>

using quarnel::test::child;
using quarnel::ui::MainWindow;

namespace {

// Reads the literal as UTF-8, which the Chinese object names, captions and item texts below need
// in order to match the strings the widgets hold.
QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// Expected fill of the radio buttons, the display group box and both combo boxes in looks_data.
const QColor white(0xFF, 0xFF, 0xFF);

// Read from the application palette at each call, so it follows whatever style the test runs
// under; the window, several labels and both picture boxes are expected to fill with it.
QColor buttonFace()
{
    return QApplication::palette().color(QPalette::Button);
}

// Returns the largest gap in any one of red, green or blue over all pixels, ignoring alpha.
// Example: pixels (10, 20, 30) and (12, 15, 30) give 5. Images of different sizes give 256, one
// above any real channel gap, so every bound of 255 or less fails.
int largestChannelDifference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return 256;
    int largest = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            largest = std::max({largest, std::abs(qRed(p) - qRed(q)),
                                std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
        }
    }
    return largest;
}

// One combo box entry as comboItems_data lists it: the text shown and the integer expected under
// Qt::UserRole.
struct Item
{
    const char *text;
    int value;
};

} // namespace

// Each slot gets a fresh, hidden MainWindow from init and loses it in cleanup; slots that press
// keys, move focus or grab pixels call showAndActivate first.
class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void windowProperties();
    void controls_data();
    void controls();
    void looks_data();
    void looks();
    void stackingOrder_data();
    void stackingOrder();
    void tabVisitsTheTabStopsInOrder();
    void comboItems_data();
    void comboItems();
    void comboBoxesAcceptNoTypedText();
    void droppedListIs160PixelsHighWithTheControl();
    void wideCaptionsAreCutOnBothSides_data();
    void wideCaptionsAreCutOnBothSides();
    void pictures();

    void radioButtonsStartUnmarkedAndFormOneGroup();

    void escapeCloses_data();
    void escapeCloses();
    void firstEscapeWithADroppedListOnlyClosesTheList();

private:
    void showAndActivate();

    std::unique_ptr<MainWindow> m_window;
};

// Qt Test runs init before every test function and every data row, so no row sees focus, popups or
// text left by another.
void MainWindowTest::init()
{
    m_window = std::make_unique<MainWindow>();
}

void MainWindowTest::cleanup()
{
    // Destroying the window also takes down any popup a row left open.
    m_window.reset();
}

// Key clicks and focus changes need an active window, so the tests that use them wait here until
// the window is active.
void MainWindowTest::showAndActivate()
{
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

// Checks the window as constructed and never shown: title, system menu and close button but no
// minimize, maximize or stay-on-top flag, a fixed size, a button-face background and a 48x48 icon.
void MainWindowTest::windowProperties()
{
    QCOMPARE(m_window->objectName(), u("MainWindow"));
    QCOMPARE(m_window->windowTitle(), u("Quarnel"));
    QVERIFY(m_window->isWindow());
    QVERIFY2(!m_window->isVisible(), "created hidden, for start-up to finish first");

    const Qt::WindowFlags flags = m_window->windowFlags();
    QVERIFY(flags.testFlag(Qt::WindowTitleHint));
    QVERIFY(flags.testFlag(Qt::WindowSystemMenuHint));
    QVERIFY(flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(!flags.testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY2(m_window->minimumSize() == m_window->maximumSize(), "the user cannot resize it");

    QVERIFY(m_window->autoFillBackground());
    QCOMPARE(m_window->palette().color(QPalette::Window), buttonFace());
    QVERIFY(m_window->windowIcon().availableSizes().contains(QSize(48, 48)));
}

// One row per control, tagged by its object name; controls() uses the tag itself through
// QTest::currentDataTag to find the control. place is the geometry relative to the parent, so -12
// for 图片框2 puts its left edge outside the window's. Rows come in the same top-first order as
// stackingOrder_data.
void MainWindowTest::controls_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QRect>("place");
    QTest::addColumn<bool>("tabStop");

    const auto row = [](const char *name, const char *kind, const char *parent, QRect place,
                        bool tabStop) {
        QTest::newRow(name) << u(kind) << u(parent) << place << tabStop;
    };
    const char *window = "MainWindow";
    const char *display = "分组框_20_以内分";
    const char *settings = "分组框_20以内分开关";
    row("图片框2", "quarnel::ui::PictureBox", window, {-12, 361, 443, 61}, false);
    row("分组框_20_以内分", "QGroupBox", window, {-1, 0, 433, 248}, false);
    row("单选框_全部显示", "QRadioButton", display, {328, 88, 80, 24}, true);
    row("单选框_数2隐藏", "QRadioButton", display, {328, 64, 80, 24}, true);
    row("单选框_数1隐藏", "QRadioButton", display, {328, 40, 80, 24}, true);
    row("单选框_和隐藏", "QRadioButton", display, {329, 16, 80, 24}, true);
    row("标签_20以内数2", "QLabel", display, {229, 172, 72, 61}, false);
    row("标签_20以内数1", "QLabel", display, {116, 172, 72, 61}, false);
    row("标签_20以内的和", "QLabel", display, {154, 20, 102, 61}, false);
    row("图片框1", "quarnel::ui::PictureBox", display, {1, 8, 432, 240}, false);
    row("分组框_20以内分开关", "QGroupBox", window, {8, 256, 416, 104}, false);
    row("按钮1", "QPushButton", settings, {375, 24, 31, 64}, true);
    row("标签1", "QLabel", settings, {16, 64, 96, 24}, false);
    row("标签_出题数量", "QLabel", settings, {112, 64, 56, 24}, false);
    row("按钮_停止", "QPushButton", settings, {309, 59, 60, 31}, true);
    row("标签6", "QLabel", settings, {161, 24, 40, 24}, false);
    row("组合框_时间", "QComboBox", settings, {201, 24, 98, 20}, true);
    row("按钮_20以内分", "QPushButton", settings, {309, 24, 60, 31}, true);
    row("标签2", "QLabel", settings, {16, 24, 40, 24}, false);
    row("组合框_20以内范围", "QComboBox", settings, {55, 24, 90, 20}, true);
}

// Finds the control by the row's tag and checks its class by name, its parent's object name, its
// exact geometry, whether Tab can reach it, and that it is neither hidden nor disabled.
void MainWindowTest::controls()
{
    QFETCH(QString, kind);
    QFETCH(QString, parent);
    QFETCH(QRect, place);
    QFETCH(bool, tabStop);

    const QWidget *control = child(*m_window, QTest::currentDataTag());
    QVERIFY(control);
    // inherits also accepts subclasses; on failure the message names the actual class.
    QVERIFY2(control->inherits(kind.toLatin1().constData()), control->metaObject()->className());
    QCOMPARE(control->parentWidget()->objectName(), parent);
    QCOMPARE(control->geometry(), place);
    // StrongFocus and TabFocus both carry the TabFocus bit, while ClickFocus and NoFocus do not.
    QCOMPARE(bool(control->focusPolicy() & Qt::TabFocus), tabStop);
    // isHidden rather than isVisible, because the window is never shown here and isVisible is
    // false for every child of a hidden window.
    QVERIFY(!control->isHidden());
    QVERIFY(control->isEnabled());
}

void MainWindowTest::looks_data()
{
    // font: "numbers" 64 px bold, "text" 19 px normal, "system" the application's font.
    // background: an invalid colour leaves the style's own.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("font");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<int>("alignment");

    const QColor face = buttonFace();
    // Default-constructed, hence invalid: looks() then skips the fill check for the push buttons.
    const QColor standard;
    // Kept as int for QFETCH. looks() compares alignment only for labels and group boxes, so the 0
    // given to buttons and combo boxes is never checked.
    const int centred = Qt::AlignHCenter | Qt::AlignVCenter;
    const int left = Qt::AlignLeft | Qt::AlignVCenter;
    const auto row = [](const char *name, const char *caption, const char *font,
                        const QColor &background, int alignment) {
        QTest::newRow(name) << u(caption) << u(font) << background << alignment;
    };
    row("标签_20以内的和", "和", "numbers", face, centred);
    row("标签_20以内数1", "数1", "numbers", face, centred);
    row("标签_20以内数2", "数2", "numbers", face, centred);
    row("标签1", "练习数量：", "text", face, left);
    row("标签_出题数量", "0", "text", face, centred);
    row("标签2", "范围", "text", face, left);
    row("标签6", "速度", "text", face, left);
    row("单选框_和隐藏", "和或差隐藏", "system", white, 0);
    row("单选框_数1隐藏", "数1隐藏", "system", white, 0);
    row("单选框_数2隐藏", "数2隐藏", "system", white, 0);
    row("单选框_全部显示", "全部显示", "system", white, 0);
    row("按钮_20以内分", "开始", "text", standard, 0);
    row("按钮_停止", "停止", "text", standard, 0);
    row("按钮1", "关\n于", "text", standard, 0); // "关\r\n于": two lines
    row("分组框_20_以内分", "", "system", white, Qt::AlignLeft);
    row("分组框_20以内分开关", "Quarnel", "text", face, Qt::AlignLeft);
    row("组合框_20以内范围", "1～5分", "text", white, 0);
    row("组合框_时间", "每题6秒", "text", white, 0);
    // An empty font name matches none of the three font kinds, so no font is checked for the
    // picture boxes.
    row("图片框1", "", "", face, 0);
    row("图片框2", "", "", face, 0);
}

// Branches on the control's class with qobject_cast: labels compare text, alignment and text
// format, both button kinds compare text, group boxes title and alignment, and combo boxes their
// current item's text. Font, fill and text colours are checked for every row.
void MainWindowTest::looks()
{
    QFETCH(QString, caption);
    QFETCH(QString, font);
    QFETCH(QColor, background);
    QFETCH(int, alignment);

    QWidget *control = child(*m_window, QTest::currentDataTag());
    QVERIFY(control);

    if (auto *label = qobject_cast<QLabel *>(control)) {
        QCOMPARE(label->text(), caption);
        QCOMPARE(int(label->alignment()), alignment);
        // Plain text, so a caption such as "1&2" is never read as rich text.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    } else if (auto *button = qobject_cast<QAbstractButton *>(control)) {
        QCOMPARE(button->text(), caption);
    } else if (auto *group = qobject_cast<QGroupBox *>(control)) {
        QCOMPARE(group->title(), caption);
        QCOMPARE(int(group->alignment()), alignment);
    } else if (auto *combo = qobject_cast<QComboBox *>(control)) {
        // 1～5分 is item 0 and 每题6秒 item 5, the same indexes as the selected column in
        // comboItems_data.
        QCOMPARE(combo->currentText(), caption);
    }

    const QFont actual = control->font();
    if (font == u("numbers")) {
        QCOMPARE(actual.pixelSize(), 64);
        QCOMPARE(actual.weight(), QFont::Bold);
    } else if (font == u("text")) {
        QCOMPARE(actual.pixelSize(), 19);
        QCOMPARE(actual.weight(), QFont::Normal);
    } else if (font == u("system")) {
        // Compares the whole QFont, so family, size, weight and style must all match the
        // application font.
        QCOMPARE(actual, QApplication::font());
    }
    if (font == u("numbers") || font == u("text")) {
        QCOMPARE(actual.family(), QApplication::font().family());
        QVERIFY(!actual.italic() && !actual.underline() && !actual.strikeOut());
    }

    if (background.isValid()) {
        QVERIFY(control->autoFillBackground());
        QCOMPARE(control->palette().color(QPalette::Window), background);
    }
    // All three text roles must be black in the Active group, for every kind of control.
    for (const auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text})
        QCOMPARE(control->palette().color(QPalette::Active, role), QColor(Qt::black));

    if (auto *button = qobject_cast<QPushButton *>(control)) {
        QVERIFY2(!button->isDefault() && !button->autoDefault(), "Enter clicks no button");
    }
}

// Lists each parent's children from the top of the stack down; the tag names the parent, and
// "MainWindow" stands for the window itself.
void MainWindowTest::stackingOrder_data()
{
    QTest::addColumn<QStringList>("topFirst");
    QTest::newRow("MainWindow") << QStringList{u("图片框2"), u("分组框_20_以内分"),
                                               u("分组框_20以内分开关")};
    QTest::newRow("分组框_20_以内分") << QStringList{
        u("单选框_全部显示"), u("单选框_数2隐藏"), u("单选框_数1隐藏"),  u("单选框_和隐藏"),
        u("标签_20以内数2"),  u("标签_20以内数1"), u("标签_20以内的和"), u("图片框1")};
    QTest::newRow("分组框_20以内分开关") << QStringList{
        u("按钮1"),       u("标签1"),         u("标签_出题数量"), u("按钮_停止"),        u("标签6"),
        u("组合框_时间"), u("按钮_20以内分"), u("标签2"),         u("组合框_20以内范围")};
}

void MainWindowTest::stackingOrder()
{
    QFETCH(QStringList, topFirst);
    const QString parentName = u(QTest::currentDataTag());
    const QWidget *parent =
        parentName == u("MainWindow") ? m_window.get() : child(*m_window, QTest::currentDataTag());
    QVERIFY(parent);

    // Qt keeps siblings bottom first.
    QStringList actual;
    // prepend turns the bottom-first child list into a top-first one. Example: children [图片框1,
    // 标签_20以内的和] yield [标签_20以内的和, 图片框1].
    for (const QObject *object : parent->children()) {
        const auto *widget = qobject_cast<const QWidget *>(object);
        // Only listed names count, so unnamed helpers and top-level popups are ignored, while a
        // missing listed control shortens the list and fails the comparison.
        if (widget && !widget->isWindow() && topFirst.contains(widget->objectName()))
            actual.prepend(widget->objectName());
    }
    QCOMPARE(actual, topFirst);
}

// Focus starts on the first stop, then nine Tab presses follow. Recording before each press gives
// the order of the nine stops, and the last check shows that the ninth press wraps back to the
// first.
void MainWindowTest::tabVisitsTheTabStopsInOrder()
{
    showAndActivate();
    const QStringList expected{u("单选框_全部显示"), u("单选框_数2隐藏"), u("单选框_数1隐藏"),
                               u("单选框_和隐藏"),   u("按钮1"),          u("按钮_停止"),
                               u("组合框_时间"),     u("按钮_20以内分"),  u("组合框_20以内范围")};
    child(*m_window, expected.front().toUtf8().constData())->setFocus(Qt::TabFocusReason);

    QStringList visited;
    for (qsizetype i = 0; i < expected.size(); ++i) {
        visited.append(QApplication::focusWidget()->objectName());
        // Each press goes to whichever widget holds focus at that moment, as a user's key would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QCOMPARE(visited, expected);
    QCOMPARE(QApplication::focusWidget()->objectName(), expected.front());
}

// texts and values are in item order; selected is the current index the window starts with.
void MainWindowTest::comboItems_data()
{
    QTest::addColumn<QList<QString>>("texts");
    QTest::addColumn<QList<int>>("values");
    QTest::addColumn<int>("selected");

    const auto row = [](const char *name, std::initializer_list<Item> items, int selected) {
        QList<QString> texts;
        QList<int> values;
        for (const Item &item : items) {
            texts.append(u(item.text));
            values.append(item.value);
        }
        QTest::newRow(name) << texts << values << selected;
    };
    // Each value equals the upper number in its text, from 5 up to 20.
    row("组合框_20以内范围",
        {{"1～5分", 5},
         {"1～6分", 6},
         {"1～7分", 7},
         {"1～8分", 8},
         {"1～9分", 9},
         {"1～10分", 10},
         {"1～11分", 11},
         {"1～12分", 12},
         {"1～13分", 13},
         {"1～14分", 14},
         {"1～15分", 15},
         {"1～16分", 16},
         {"1～17分", 17},
         {"1～18分", 18},
         {"1～19分", 19},
         {"1～20分", 20}},
        0);
    // Each value is ten times the number in its text, so 2.5 gives 25; the last item stores 0.
    row("组合框_时间",
        {{"每题2秒", 20},
         {"每题2.5秒", 25},
         {"每题3秒", 30},
         {"每题4秒", 40},
         {"每题5秒", 50},
         {"每题6秒", 60},
         {"每题7秒", 70},
         {"每题8秒", 80},
         {"每题9秒", 90},
         {"每题10秒", 100},
         {"每题11秒", 110},
         {"不计时", 0}},
        5);
}

// Reads every item's text and Qt::UserRole data. toInt gives 0 for an item without data, which
// would only match the last 时间 item.
void MainWindowTest::comboItems()
{
    QFETCH(QList<QString>, texts);
    QFETCH(QList<int>, values);
    QFETCH(int, selected);

    const auto *combo = child<QComboBox>(*m_window, QTest::currentDataTag());
    QVERIFY(combo);
    QVERIFY(!combo->isEditable());
    QList<QString> actualTexts;
    QList<int> actualValues;
    for (int i = 0; i < combo->count(); ++i) {
        actualTexts.append(combo->itemText(i));
        actualValues.append(combo->itemData(i, Qt::UserRole).toInt());
    }
    QCOMPARE(actualTexts, texts);
    QCOMPARE(actualValues, values);
    QCOMPARE(combo->currentIndex(), selected);
}

// Types ASCII letters, digits and a space, then a key event carrying only the text 和 and no key
// code, then Return. Afterwards there must be no line edit, no new items, and a current text that
// is still one of the original items; typing may still move the selection.
void MainWindowTest::comboBoxesAcceptNoTypedText()
{
    showAndActivate();
    for (const char *name : {"组合框_20以内范围", "组合框_时间"}) {
        auto *combo = child<QComboBox>(*m_window, name);
        QVERIFY(combo);
        const int count = combo->count();
        QStringList items;
        for (int i = 0; i < count; ++i)
            items.append(combo->itemText(i));
        combo->setFocus();
        QTest::keyClicks(combo, QStringLiteral("abc 12x"));
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u("和"));
        QApplication::sendEvent(combo, &typed);
        QTest::keyClick(combo, Qt::Key_Return);
        QVERIFY(!combo->lineEdit());
        QCOMPARE(combo->count(), count);
        QVERIFY2(items.contains(combo->currentText()), qPrintable(combo->currentText()));
    }
}

// The popup and the combo box together must be 160 pixels high, so a 20-pixel combo needs a
// 140-pixel list. The list must open just below the combo's bottom edge, aligned with its left
// edge.
void MainWindowTest::droppedListIs160PixelsHighWithTheControl()
{
    showAndActivate();
    for (const char *name : {"组合框_20以内范围", "组合框_时间"}) {
        auto *combo = child<QComboBox>(*m_window, name);
        QVERIFY(combo);
        combo->showPopup();
        // The view's top-level window is the popup container whose geometry is measured.
        QWidget *list = combo->view()->window();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(list->height() + combo->height(), 160);
        QCOMPARE(list->geometry().top(), combo->mapToGlobal(QPoint(0, combo->height())).y());
        QCOMPARE(list->geometry().left(), combo->mapToGlobal(QPoint(0, 0)).x());
        // Either the scroll bar shows, or there is nothing to scroll.
        QVERIFY2(combo->view()->verticalScrollBar()->isVisible() ||
                     combo->view()->verticalScrollBar()->maximum() == 0,
                 "items that do not fit scroll");

        // One pixel taller than a plain combo box's items in the same font.
        QComboBox plain;
        // A plain combo box with the same style and font gives the reference row height; row 0's
        // size hint and row 1's laid-out rectangle must each be one pixel taller.
        plain.setStyle(combo->style());
        plain.setFont(combo->font());
        plain.addItem(combo->itemText(0));
        const int normal = plain.view()->sizeHintForRow(0);
        QCOMPARE(combo->view()->sizeHintForRow(0), normal + 1);
        QCOMPARE(combo->view()->visualRect(combo->model()->index(1, 0)).height(), normal + 1);

        // Closed before the next combo box opens its own popup.
        combo->hidePopup();
        QTRY_VERIFY(!list->isVisible());
    }
}

void MainWindowTest::wideCaptionsAreCutOnBothSides_data()
{
    QTest::addColumn<QString>("caption");
    QTest::newRow("the initial 数1") << u("数1");
    // The caption contains an ampersand, which must be drawn, not taken as a mnemonic marker.
    QTest::newRow("an ampersand stays an ampersand") << u("1&2");
}

void MainWindowTest::wideCaptionsAreCutOnBothSides()
{
    QFETCH(QString, caption);
    auto *label = child<QLabel>(*m_window, "标签_20以内数1");
    QVERIFY(label);
    label->setText(caption);
    showAndActivate();
    // The caption must be wider than the label; otherwise nothing is cut and the comparison shows
    // nothing.
    QVERIFY(label->fontMetrics().horizontalAdvance(caption) > label->width());

    // The same caption centred in a box wide enough for all of it: the label must show
    // exactly its middle.
    const QSize size = label->size();
    constexpr int margin = 100;
    // With margin 100 on each side, a 72-pixel label gives a 272-pixel-wide image, and the label
    // should match its columns 100 to 171.
    QImage wide(size.width() + 2 * margin, size.height(), QImage::Format_ARGB32_Premultiplied);
    // Button face, the same colour the label fills with, so the background takes no part in the
    // difference.
    wide.fill(buttonFace());
    {
        QPainter painter(&wide);
        painter.setFont(label->font());
        painter.setPen(Qt::black);
        painter.drawText(wide.rect(), Qt::AlignCenter | Qt::TextSingleLine, caption);
    }
    const QImage shown = label->grab().toImage().convertToFormat(wide.format());
    QCOMPARE(shown.size(), size);
    // Text positions round differently in boxes of different widths: allow a one-pixel shift
    // and a few pixels of anti-aliasing.
    int fewestDifferent = shown.width() * shown.height();
    // For each shift, counts pixels whose grey levels differ by more than 96, and keeps the
    // smallest count of the three.
    for (const int shift : {-1, 0, 1}) {
        const QImage expected = wide.copy(margin + shift, 0, size.width(), size.height());
        int different = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                different += std::abs(qGray(shown.pixel(x, y)) - qGray(expected.pixel(x, y))) > 96;
        fewestDifferent = std::min(fewestDifferent, different);
    }
    // Under one percent of pixels may differ: a 72x61 label has 4392 pixels, so at most 42 may
    // differ.
    QVERIFY2(fewestDifferent < size.width() * size.height() / 100,
             qPrintable(QString::number(fewestDifferent)));

    // Looks for any dark pixel, grey below 128, in columns from up to but not including to, over
    // the full-width rendering.
    const auto inkIn = [&wide](int from, int to) {
        for (int x = from; x < to; ++x)
            for (int y = 0; y < wide.height(); ++y)
                if (qGray(wide.pixel(x, y)) < 128)
                    return true;
        return false;
    };
    // Ink outside both edges of the middle shows the text really overflows on each side, so a
    // match proves the label shows the middle rather than one end.
    QVERIFY2(inkIn(0, margin), "cut on the left");
    QVERIFY2(inkIn(margin + size.width(), wide.width()), "cut on the right");
}

void MainWindowTest::pictures()
{
    showAndActivate();
    auto *diagram = child<quarnel::ui::PictureBox>(*m_window, "图片框1");
    QVERIFY(diagram && diagram->hasPicture());
    const QImage source(u(":/assets/split_diagram.gif"));
    QCOMPARE(source.size(), QSize(421, 238));
    const QImage shown = diagram->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Exact equality: the diagram sits unscaled at the top-left corner.
    QCOMPARE(shown.copy(0, 0, 421, 238), source.convertToFormat(QImage::Format_RGB32));
    // The rest of the box shows its background.
    QCOMPARE(shown.pixelColor(425, 100), buttonFace());
    QCOMPARE(shown.pixelColor(100, 239), buttonFace());

    auto *banner = child<quarnel::ui::PictureBox>(*m_window, "图片框2");
    QVERIFY(banner && banner->hasPicture());
    QCOMPARE(banner->frameCount(), 19);
    // It plays: the frames advance while the window is open.
    QTRY_VERIFY_WITH_TIMEOUT(banner->currentFrame() > 1, 5000);
    // The frame showing fills the whole box, stretched: within 20 levels of QImage's
    // area-averaging scaler (13 measured; two different frames lie over 100 apart somewhere).
    const int shownFrame = banner->currentFrame();
    const QImage shownBanner = banner->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // Reads frames 0 to shownFrame, each scaled to 443x61 while decoding, so the last read is the
    // frame on screen. Example: shownFrame 3 takes four reads.
    QImageReader smoothReader(u(":/assets/banner.gif"));
    smoothReader.setScaledSize(QSize(443, 61));
    QImage smoothFrame;
    for (int i = 0; i <= shownFrame; ++i)
        QVERIFY(smoothReader.read(&smoothFrame));
    const int difference =
        largestChannelDifference(smoothFrame.convertToFormat(QImage::Format_RGB32), shownBanner);
    QVERIFY2(difference <= 20, qPrintable(QString::number(difference)));
}

// No radio button starts checked, and clicking each in turn leaves only that one checked, so all
// four share one exclusive group.
void MainWindowTest::radioButtonsStartUnmarkedAndFormOneGroup()
{
    showAndActivate();
    const QStringList names{u("单选框_和隐藏"), u("单选框_数1隐藏"), u("单选框_数2隐藏"),
                            u("单选框_全部显示")};
    // Lists the checked buttons in the order of names.
    const auto marked = [&] {
        QStringList result;
        for (const QString &name : names)
            if (m_window->findChild<QRadioButton *>(name)->isChecked())
                result.append(name);
        return result;
    };
    QCOMPARE(marked(), QStringList());
    for (const QString &name : names) {
        QTest::mouseClick(m_window->findChild<QRadioButton *>(name), Qt::LeftButton);
        QCOMPARE(marked(), QStringList{name});
    }
}

// One row for the window itself, plus one for each of the nine tab stops in tab order.
void MainWindowTest::escapeCloses_data()
{
    QTest::addColumn<QString>("focus");
    QTest::newRow("window") << u("MainWindow");
    for (const char *name :
         {"单选框_全部显示", "单选框_数2隐藏", "单选框_数1隐藏", "单选框_和隐藏", "按钮1",
          "按钮_停止", "组合框_时间", "按钮_20以内分", "组合框_20以内范围"})
        QTest::newRow(name) << u(name);
}

void MainWindowTest::escapeCloses()
{
    QFETCH(QString, focus);
    showAndActivate();
    QWidget *target =
        focus == u("MainWindow") ? m_window.get() : m_window->findChild<QWidget *>(focus);
    QVERIFY(target);
    target->setFocus();
    // Focus can arrive after setFocus returns, hence the retry.
    QTRY_COMPARE(QApplication::focusWidget(), target);

    QTest::keyClick(target, Qt::Key_Escape);
    // Checked straight after the key click with no wait, so the window must hide while the Escape
    // is still being handled.
    QVERIFY(!m_window->isVisible());
}

// With the list open, the first Escape goes to the active popup and closes only the list, leaving
// the window open and item 5 still selected. Focus then returns to the combo box, and a second
// Escape hides the window.
void MainWindowTest::firstEscapeWithADroppedListOnlyClosesTheList()
{
    showAndActivate();
    auto *combo = child<QComboBox>(*m_window, "组合框_时间");
    combo->setFocus();
    combo->showPopup();
    QWidget *list = combo->view()->window();
    QTRY_VERIFY(list->isVisible());
    // The Escape is sent to the active popup widget, so one must exist first.
    QTRY_VERIFY(QApplication::activePopupWidget());

    QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
    QTRY_VERIFY(!list->isVisible());
    QVERIFY(m_window->isVisible());
    QCOMPARE(combo->currentIndex(), 5);

    QTRY_COMPARE(QApplication::focusWidget(), combo);
    QTest::keyClick(combo, Qt::Key_Escape);
    QVERIFY(!m_window->isVisible());
}

// QTEST_MAIN builds the QApplication and runs every private slot; the moc include supplies the
// Q_OBJECT code for a class defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
