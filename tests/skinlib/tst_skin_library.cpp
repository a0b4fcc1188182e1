// Our SkinH_EL.dll as the program meets it: the real file from the build, loaded at run time,
// called through its exported SkinH_AttachRes. Blobs are made in code; the 33 shipped skins
// are tests/skins' business.
#include "skinlib/skin_blob.h"
#include "skinlib/skinh_api.h"

#include <QApplication>
#include <QLibrary>
#include <QPushButton>
#include <QStyle>
#include <QTest>

#include <memory>
#include <thread>
#include <vector>

namespace skinh = quarnel::skinh;
using Bytes = std::vector<std::uint8_t>;

namespace {

// The shape the other rows modify: a [skin] section naming the style, [palette] entries as a role
// or Group.Role set to #RRGGBB, and a [stylesheet] section holding the sheet.
const QString pinkSkin = QStringLiteral("# a test skin\n"
                                        "[skin]\n"
                                        "style = Fusion\n"
                                        "[palette]\n"
                                        "Window = #ffe0f0\n"
                                        "Disabled.ButtonText = #808080\n"
                                        "[stylesheet]\n"
                                        "QPushButton { border: 2px solid #c00060; }\n");

// pinkSkin with another style sheet.
QString sheetSkin(const QString &sheet)
{
    QString text = pinkSkin;
    // Cuts at the [stylesheet] header, keeping the style and palette, and sheetSkin then appends a
    // fresh header with the new sheet.
    text.truncate(text.indexOf(QStringLiteral("[stylesheet]\n")));
    return text + QStringLiteral("[stylesheet]\n") + sheet;
}

Bytes blobOf(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    // encode receives a pointer and length view over the UTF-8 bytes, so the QByteArray must
    // outlive only this call.
    return quarnel::skinblob::encode({utf8.constData(), static_cast<std::size_t>(utf8.size())});
}

// What a skin changes in the application; equal before and after a refused call.
struct AppLook
{
    QString style;
    QString styleSheet;
    QPalette palette;
    // The defaulted comparison covers the style name, the sheet text and the whole palette.
    bool operator==(const AppLook &) const = default;
};

AppLook currentLook()
{
    return {QApplication::style()->name(), qApp->styleSheet(), QApplication::palette()};
}

} // namespace

class SkinLibraryTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void refusalsChangeNothing_data();
    void refusalsChangeNothing();
    void refusesCallsFromOtherThreads();
    void appliesToTheAppAndToWindowsOpenedLater();
    void takesTheGradientsSkinsDraw_data();
    void takesTheGradientsSkinsDraw();
    void keepsNothingOfTheCallersBuffer();
    void ignoresTheTextAndTheIntegers();

private:
    // Resolved once in initTestCase and used by every test. It stays null if loading failed.
    skinh::AttachRes m_attach = nullptr;
    // Held for the whole run so the library stays loaded while m_attach points into it.
    std::unique_ptr<QLibrary> m_library;
};

void SkinLibraryTest::initTestCase()
{
    m_library = std::make_unique<QLibrary>(QStringLiteral(QUARNEL_SKIN_LIBRARY));
    QVERIFY2(m_library->load(), qPrintable(m_library->errorString()));
    // resolve returns an untyped function pointer, which is cast to the AttachRes signature before
    // it is called.
    m_attach = reinterpret_cast<skinh::AttachRes>(m_library->resolve(skinh::attachFunctionName));
    QVERIFY(m_attach != nullptr);
}

void SkinLibraryTest::init()
{
    // Each test starts from the unskinned look.
    qApp->setStyleSheet({});
    // Setting a known style and its standard palette before every test makes any change a skin
    // makes visible in currentLook.
    QApplication::setStyle(QStringLiteral("Windows"));
    QApplication::setPalette(QApplication::style()->standardPalette());
}

void SkinLibraryTest::refusalsChangeNothing_data()
{
    QTest::addColumn<Bytes>("bytes");
    QTest::addColumn<bool>("nullAddress");
    QTest::addColumn<int>("result");

    const Bytes good = blobOf(pinkSkin);
    // Each variant spoils one thing in a good blob: one byte short, one zero byte extra, or a
    // single byte overwritten.
    const Bytes truncated(good.begin(), good.end() - 1);
    Bytes trailing = good;
    trailing.push_back(0);
    Bytes otherProperties = good;
    otherProperties[10] = 0x5E;
    Bytes hugeSize = good;
    hugeSize[9] = 0x7F;

    // A null address is refused as NoData even though the length is that of a good blob.
    QTest::newRow("null address") << good << true << int(skinh::NoData);
    QTest::newRow("length 0") << Bytes{} << false << int(skinh::NoData);
    QTest::newRow("truncated") << truncated << false << int(skinh::NotASkin);
    QTest::newRow("trailing garbage") << trailing << false << int(skinh::NotASkin);
    QTest::newRow("other LZMA properties") << otherProperties << false << int(skinh::NotASkin);
    QTest::newRow("declared size of 2 GiB") << hugeSize << false << int(skinh::NotASkin);
    const QByteArray plain = pinkSkin.toUtf8();
    QTest::newRow("plain text, no blob")
        << Bytes(plain.begin(), plain.end()) << false << int(skinh::NotASkin);
    QTest::newRow("blob of no skin text")
        << blobOf(QStringLiteral("hello")) << false << int(skinh::BadSkinText);
    QTest::newRow("unknown style")
        << blobOf(QString(pinkSkin).replace(QStringLiteral("Fusion"), QStringLiteral("Nope")))
        << false << int(skinh::BadSkinText);
    // Colours are #RRGGBB alone, though QColor would take a name and other lengths of hex.
    for (const char *colour : {"pink", "#fff", "#ffff", "#ffe0f", "#80ffe0f0", "#fffee00ff"}) {
        // Each bad value replaces the Window colour, leaving the rest of the skin valid.
        QTest::addRow("bad colour %s", colour)
            << blobOf(QString(pinkSkin).replace(QStringLiteral("#ffe0f0"),
                                                QString::fromLatin1(colour)))
            << false << int(skinh::BadSkinText);
    }
    QTest::newRow("a palette setting before any section")
        << blobOf(QString(pinkSkin).replace(QStringLiteral("[skin]\n"),
                                            QStringLiteral("Window = #ffe0f0\n[skin]\n")))
        << false << int(skinh::BadSkinText);
    QTest::newRow("a skin setting before any section")
        << blobOf(QString(pinkSkin).replace(QStringLiteral("[skin]\n"),
                                            QStringLiteral("style = Windows\n[skin]\n")))
        << false << int(skinh::BadSkinText);
    QTest::newRow("unknown palette role")
        << blobOf(QString(pinkSkin).replace(QStringLiteral("Window ="), QStringLiteral("Wall =")))
        << false << int(skinh::BadSkinText);
    QTest::newRow("unknown colour group")
        << blobOf(QString(pinkSkin).replace(QStringLiteral("Disabled."), QStringLiteral("Off.")))
        << false << int(skinh::BadSkinText);
    // Gradients Qt 6.4 would read past the end of (a missing value, a blank it does not skip),
    // and the escapes that would hide a gradient from the library's check.
    const char *const badBackgrounds[] = {
        "qlineargradient(stop:0)",
        "qlineargradient(x1:)",
        "qradialgradient(cx:0.5, stop:0 red, stop:)",
        "QLinearGradient(STOP: 1)",
        "qlineargradient(stop:0\u00a0red)",
        "qlineargradient(stop:0 /* a comment */ red)",
        "qconicalgradient(angle:0, stop:0 rgb(1, 2, 3)",
        "qlinear\\67radient(stop:0)",
        "q\\lineargradient(x1:0)",
    };
    for (const char *background : badBackgrounds) {
        // Each malformed gradient sits in an otherwise valid skin, so only the gradient check can
        // refuse it.
        QTest::addRow("style sheet background %s", background)
            << blobOf(sheetSkin(QStringLiteral("QPushButton { background: %1; }\n")
                                    .arg(QString::fromUtf8(background))))
            << false << int(skinh::BadSkinText);
    }
}

void SkinLibraryTest::refusalsChangeNothing()
{
    QFETCH(Bytes, bytes);
    QFETCH(bool, nullAddress);
    QFETCH(int, result);

    const AppLook before = currentLook();
    const std::int32_t answer = m_attach(nullAddress ? nullptr : bytes.data(),
                                         static_cast<std::uint32_t>(bytes.size()), "", 0, 0, 0);
    QCOMPARE(answer, result);
    // A refusal of any kind must leave the style, the sheet and the palette exactly as they were.
    QVERIFY(currentLook() == before);
}

void SkinLibraryTest::refusesCallsFromOtherThreads()
{
    const Bytes good = blobOf(pinkSkin);
    const AppLook before = currentLook();
    std::int32_t answer = 0;
    std::thread([&] {
        // Joining before the checks ensures answer has been written. A call from a thread other
        // than the GUI thread is expected to give NoWidgetApp and change nothing.
        answer = m_attach(good.data(), static_cast<std::uint32_t>(good.size()), "", 0, 0, 0);
    }).join();
    QCOMPARE(answer, skinh::NoWidgetApp);
    QVERIFY(currentLook() == before);
}

void SkinLibraryTest::appliesToTheAppAndToWindowsOpenedLater()
{
    QPushButton before;
    // Polished before the skin arrives, so the test also checks that the skin reaches widgets that
    // already exist.
    before.ensurePolished();
    const Bytes good = blobOf(pinkSkin);
    QCOMPARE(m_attach(good.data(), static_cast<std::uint32_t>(good.size()), "", 0, 0, 0),
             skinh::Applied);

    // The application sheet is exactly the text of the [stylesheet] section.
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { border: 2px solid #c00060; }\n"));
    // A role with no group prefix reaches the Active group, and Disabled.ButtonText reaches only
    // the Disabled group.
    QCOMPARE(QApplication::palette().color(QPalette::Active, QPalette::Window), QColor(0xffe0f0));
    QCOMPARE(QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText),
             QColor(0x808080));

    QPushButton later;
    later.ensurePolished();
    for (QPushButton *button : {&before, &later}) {
        QCOMPARE(button->palette().color(QPalette::Window), QColor(0xffe0f0));
        QCOMPARE(button->style()->metaObject()->className(), "QStyleSheetStyle");
    }
    // The sheet wraps the base style; without the sheet the skin's own style shows.
    qApp->setStyleSheet({});
    // The style Qt reports is named in lower case, although the skin wrote Fusion.
    QCOMPARE(QApplication::style()->name(), QStringLiteral("fusion"));
}

void SkinLibraryTest::takesTheGradientsSkinsDraw_data()
{
    QTest::addColumn<QString>("background");

    QTest::newRow("linear, stops") << QStringLiteral(
        "qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #fcfdfd, stop:0.5 #e8eff4, stop:1 #cbd)");
    // Accepted forms include blanks around colons and commas and a line break inside the
    // arguments.
    QTest::newRow("radial, spread, loose blanks") << QStringLiteral(
        "qradialgradient( cx: 0.5 ,cy:.5, radius: 1, spread:pad,\n  stop: 0 white, stop:1 black )");
    QTest::newRow("conical, colour functions")
        << QStringLiteral("qconicalgradient(cx:0.5, cy:-0.5, angle:90, stop:0 rgba(0, 0, 0, 50%), "
                          "stop:1 palette(window))");
    QTest::newRow("upper case, no arguments") << QStringLiteral("QLinearGradient()");
    // A gradient inside a comment is accepted, as long as the comment is complete.
    QTest::newRow("in a comment, whole") << QStringLiteral("#fff /* qgradient(stop:0 red) */");
}

void SkinLibraryTest::takesTheGradientsSkinsDraw()
{
    QFETCH(QString, background);

    const QString sheet = QStringLiteral("QPushButton { background: %1; }\n").arg(background);
    const Bytes blob = blobOf(sheetSkin(sheet));
    QCOMPARE(m_attach(blob.data(), static_cast<std::uint32_t>(blob.size()), "", 0, 0, 0),
             skinh::Applied);
    // The sheet is applied verbatim.
    QCOMPARE(qApp->styleSheet(), sheet);
    QPushButton button;
    // grab paints the button through the sheet, so a gradient that parses badly would show up
    // during painting, not only while checking.
    QVERIFY(!button.grab().isNull());
}

void SkinLibraryTest::keepsNothingOfTheCallersBuffer()
{
    // Allocated on the heap so that reset can free the buffer while the skin is still in use.
    auto blob = std::make_unique<Bytes>(blobOf(pinkSkin));
    QCOMPARE(m_attach(blob->data(), static_cast<std::uint32_t>(blob->size()), "", 0, 0, 0),
             skinh::Applied);
    // Filling the buffer with 0xEE before freeing it means anything that kept a pointer into it
    // would see garbage instead of the skin.
    std::fill(blob->begin(), blob->end(), std::uint8_t{0xEE});
    blob.reset(); // ASan builds catch any later read of it

    QPushButton later;
    later.ensurePolished();
    QVERIFY(!later.grab().isNull());
    QCOMPARE(qApp->styleSheet(), QStringLiteral("QPushButton { border: 2px solid #c00060; }\n"));
    // Widgets created after the buffer is gone still get the skin's sheet and palette.
    QCOMPARE(later.palette().color(QPalette::Window), QColor(0xffe0f0));
}

void SkinLibraryTest::ignoresTheTextAndTheIntegers()
{
    const Bytes good = blobOf(pinkSkin);
    QCOMPARE(
        m_attach(good.data(), static_cast<std::uint32_t>(good.size()), "whatever", 7, -1, 1 << 30),
        skinh::Applied);
    QCOMPARE(QApplication::palette().color(QPalette::Window), QColor(0xffe0f0));
    // A null text pointer is accepted as well.
    QCOMPARE(m_attach(good.data(), static_cast<std::uint32_t>(good.size()), nullptr, 0, 0, 0),
             skinh::Applied);
}

QTEST_MAIN(SkinLibraryTest)
#include "tst_skin_library.moc"
