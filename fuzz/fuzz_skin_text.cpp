// libFuzzer target: the text inside a skin blob, as SkinH_AttachRes parses it, and the look it
// builds from it (palette, style, style sheet on a widget). Besides the sanitizers' findings,
// an accepted skin must keep the parser's promises.
#include "skinlib/skin_text.h"

#include <QApplication>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>

#include <cstdlib>
#include <memory>

namespace skin = quarnel::skin;

namespace {

QPushButton *g_button = nullptr;

} // namespace

// Fontconfig keeps what it reads for the life of the process, and Qt never hands it back; that
// is no leak of the parser's.
extern "C" const char *__lsan_default_suppressions()
{
    return "leak:libfontconfig.so\n";
}

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // One application for the whole run, on no screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's warning for every style sheet it cannot parse would fill the log and slow the run.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    static int argc = 1;
    static char name[] = "fuzz_skin_text";
    static char *argv[] = {name, nullptr};
    new QApplication(argc, argv);
    g_button = new QPushButton(QStringLiteral("按钮"));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text =
        QString::fromUtf8(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    const auto parsed = skin::parseSkinText(text);
    if (!parsed)
        return 0;
    if (parsed->style.isEmpty())
        std::abort(); // a skin always names its style
    for (const skin::PaletteEntry &entry : parsed->palette) {
        // #RRGGBB only: valid and opaque.
        if (!entry.color.isValid() || entry.color.alpha() != 255)
            std::abort();
    }
    const QPalette palette = skin::paletteFor(*parsed, QPalette());

    // The look as the library gives it, on one widget rather than the whole application.
    std::unique_ptr<QStyle> style(QStyleFactory::create(parsed->style));
    if (!style)
        return 0;
    g_button->setStyle(style.get());
    g_button->setPalette(palette);
    g_button->setStyleSheet(parsed->styleSheet);
    g_button->ensurePolished();
    (void)g_button->sizeHint();
    g_button->setStyleSheet({});
    g_button->setStyle(nullptr);
    return 0;
}
