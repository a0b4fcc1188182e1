// Where the keyboard focus is must be plain to see: the main window, in the skin the program
// wears (applied through our real SkinH_EL.dll), on a real X server, at the scale the test is
// run with (QT_SCALE_FACTOR). Tab goes through the Tab stops in the order of the window's
// table; for each one, the screen's pixels around the control differ between the moment it
// has the focus and a moment when a control far from it has. Both drop-down lists once looked
// the same either way, to the pixel.
//
// QUARNEL_SCREENSHOTS names a folder to leave the screenshots in, for people to look at.
#include "skinlib/skinh_api.h"
#include "skins/embedded_skins.h"
#include "ui/main_window.h"

#include <QApplication>
#include <QDir>
#include <QLibrary>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <memory>

namespace skinh = quarnel::skinh;
using quarnel::ui::MainWindow;

namespace {

QString u(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The Tab stops in the order of the window's table.
const char *const tabStops[] = {"单选框_全部显示", "单选框_数2隐藏", "单选框_数1隐藏",
                                "单选框_和隐藏",   "按钮1",          "按钮_停止",
                                "组合框_时间",     "按钮_20以内分",  "组合框_20以内范围"};

// The ring may lie outside the control; a few pixels around it are looked at too.
constexpr int around = 4;

int differingPixels(const QImage &a, const QImage &b)
{
    int count = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x)
            count += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
    }
    return count;
}

} // namespace

class FocusX11Test : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void tabGoesThroughTheTabStopsInOrder();
    void focusedControlDiffersFromItsUnfocusedLook_data();
    void focusedControlDiffersFromItsUnfocusedLook();

private:
    [[nodiscard]] QImage screenshot();
    [[nodiscard]] QRect surroundings(const char *name) const;
    [[nodiscard]] QWidget *control(const char *name) const
    {
        return m_window->findChild<QWidget *>(u(name));
    }

    QLibrary m_library{QStringLiteral(QUARNEL_SKIN_LIBRARY)};
    std::unique_ptr<MainWindow> m_window;
    // The window as the screen shows it with each Tab stop focused, in table order.
    std::vector<QImage> m_shots;
};

void FocusX11Test::initTestCase()
{
    QVERIFY2(m_library.load(), qPrintable(m_library.errorString()));
    const auto attach =
        reinterpret_cast<skinh::AttachRes>(m_library.resolve(skinh::attachFunctionName));
    QVERIFY(attach);
    constexpr int programSkin = 13;
    const QByteArrayView skin = quarnel::skins::embeddedSkin(programSkin);
    QCOMPARE(attach(skin.data(), static_cast<std::uint32_t>(skin.size()), "", 0, 0, 0),
             skinh::Applied);

    m_window = std::make_unique<MainWindow>();
    m_window->show();
    m_window->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(m_window.get()));
}

void FocusX11Test::cleanupTestCase()
{
    m_window.reset();
}

QImage FocusX11Test::screenshot()
{
    // Time for the repaint to reach the X server.
    QTest::qWait(150);
    QImage shot = m_window->screen()->grabWindow(m_window->winId()).toImage();
    shot.setDevicePixelRatio(1);
    return shot.convertToFormat(QImage::Format_RGB32);
}

QRect FocusX11Test::surroundings(const char *name) const
{
    const QWidget *widget = control(name);
    const QRect logical(widget->mapTo(m_window.get(), QPoint(0, 0)), widget->size());
    return logical.adjusted(-around, -around, around, around);
}

void FocusX11Test::tabGoesThroughTheTabStopsInOrder()
{
    control(tabStops[0])->setFocus(Qt::TabFocusReason);
    const QString folder = qEnvironmentVariable("QUARNEL_SCREENSHOTS");
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    const QString scale = qEnvironmentVariable("QT_SCALE_FACTOR", QStringLiteral("1"));
    for (const char *name : tabStops) {
        QTRY_COMPARE(QApplication::focusWidget(), control(name));
        m_shots.push_back(screenshot());
        if (!folder.isEmpty()) {
            m_shots.back().save(
                QStringLiteral("%1/focus-x%2-%3.png").arg(folder, scale).arg(m_shots.size() - 1));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    QTRY_COMPARE(QApplication::focusWidget(), control(tabStops[0]));
}

void FocusX11Test::focusedControlDiffersFromItsUnfocusedLook_data()
{
    QTest::addColumn<int>("index");
    for (int i = 0; i < int(std::size(tabStops)); ++i)
        QTest::newRow(tabStops[i]) << i;
}

void FocusX11Test::focusedControlDiffersFromItsUnfocusedLook()
{
    QFETCH(int, index);
    QCOMPARE(m_shots.size(), std::size(tabStops));
    const char *name = tabStops[index];
    const QRect place = surroundings(name);

    // Unfocused: while a Tab stop whose surroundings do not touch these has the focus.
    int other = -1;
    for (int i = 0; i < int(std::size(tabStops)) && other < 0; ++i) {
        if (!surroundings(tabStops[i]).intersects(place))
            other = i;
    }
    QVERIFY(other >= 0);

    const QImage &focused = m_shots.at(std::size_t(index));
    const double scale = double(focused.width()) / m_window->width();
    const QRect pixels =
        QRectF(QPointF(place.topLeft()) * scale, QSizeF(place.size()) * scale).toAlignedRect();
    const QImage a = focused.copy(pixels);
    const QImage b = m_shots.at(std::size_t(other)).copy(pixels);

    // At the least a line of pixels as long as the control's outline: the focus must stand
    // out, not be a shade of one border.
    const QSizeF size = QSizeF(control(name)->size()) * scale;
    const auto outline = static_cast<int>(2 * (size.width() + size.height()));
    const int differing = differingPixels(a, b);
    QVERIFY2(differing >= outline,
             qPrintable(QStringLiteral("%1 pixels differ, %2 wanted").arg(differing).arg(outline)));
}

QTEST_MAIN(FocusX11Test)
#include "tst_focus_x11.moc"
