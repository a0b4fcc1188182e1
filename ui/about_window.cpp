#include "about_window.h"

#include "assets/embedded_assets.h"
#include "ui/outer_geometry.h"
#include "ui/text_panel.h"
#include "ui/transparent_label.h"
#include "ui/window_builder.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace quarnel::ui {

namespace {

using K = ControlKind;
using F = FontStyle;

// Both paragraphs open with four spaces; the 17 spaces of the second make the gap that the
// link lies over.
constexpr const char *aboutText =
    "    本程序完全免费，自动出题进行20以内的口算练习，学生看题口头表述“X可以分成X和X”的形式来"
    "练习，可以进行出题速度的设置，能对出题范围进行修改。\r\n"
    "    欢迎到我的网站                 走一走。";
constexpr std::u16string_view gapLead = u"欢迎到我的网站";
constexpr int gapLength = 17;

using A = AboutControl;
constexpr ControlId window{};

// The first row is on top: the link lies over the text.
// clang-format off
constexpr std::array controls{
//  id          name          kind                 parent  left, top, width × height  tab    caption    font         background
    ControlDef{A::Banner, "图片框1", K::PictureBox, window, {-10, -1, 443, 61}, false, "", F::System, Fill::ButtonFace, Align::Left,
               {}, -1, Asset::BannerPicture, PictureFit::OwnSize}.named("网站横幅"),
    ControlDef{A::Link, "透明标签1", K::TransparentLabel, window, {180, 138, 192, 24}, false, "", F::TextBold, Fill::Standard, Align::Left,
               {}, -1, {}, PictureFit::OwnSize, Ink::Red},
    ControlDef{A::Text, "标签1", K::TextPanel, window, {2, 64, 432, 104}, false, aboutText, F::Text, Fill::White, Align::Left},
};
// clang-format on
static_assert(idsCoverEveryRow(controls, aboutControlCount));

constexpr WindowDef aboutWindow{"AboutWindow", "关于",       444,     198,
                                Fill::White,   &programIcon, controls};

// The text as it reads on screen, for a screen reader: paragraphs without their indent, and the
// address in the run of spaces that the red link lies over.
QString readableText(const QString &text, const QString &address)
{
    static const QRegularExpression gap(QStringLiteral(" {2,}"));
    QStringList lines = text.split(u'\n');
    for (QString &line : lines) {
        line = line.trimmed();
        line.replace(gap, u' ' + address + u' ');
    }
    return lines.join(u'\n');
}

} // namespace

const WindowDef &aboutWindowDef()
{
    return aboutWindow;
}

AboutWindow::AboutWindow(const QString &homePageText, AddressOpener openAddress, QWidget *parent)
    : QDialog(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint)
{
    const WindowDef &def = aboutWindowDef();
    applyWindowLooks(*this, def);
    m_controls = buildControls(*this, def);
    new OuterGeometry(*this, QSize(def.outerWidth, def.outerHeight));

    TransparentLabel &link = this->link();
    link.setText(homePageText);
    // The address is the program's own constant, not read back from the label.
    connect(&link, &TransparentLabel::leftButtonPressed, this,
            [open = std::move(openAddress), homePageText] { open(homePageText); });
    fitLinkOverGap();
    text().setAccessibleName(readableText(text().text(), link.text()));
}

TransparentLabel &AboutWindow::link() const
{
    return m_controls.get<TransparentLabel>(AboutControl::Link);
}

TextPanel &AboutWindow::text() const
{
    return m_controls.get<TextPanel>(AboutControl::Text);
}

// The gap of spaces was measured for the original face. Here the gap is widened to the link's
// width in whatever face the system has, and the link laid over it, so the red address always
// reads inside the sentence. An address too long for the line is set smaller rather than
// pushing "走一走。" onto a line the label has no room for.
void AboutWindow::fitLinkOverGap()
{
    TextPanel *text = &this->text();
    TransparentLabel *link = &this->link();
    const auto gapStart = static_cast<int>(text->text().indexOf(QStringView(gapLead)) +
                                           static_cast<qsizetype>(gapLead.size()));
    const int sentenceEnd = gapStart + gapLength;
    constexpr int smallestPixelSize = 9;

    QFont linkFont = link->font();
    int linkWidth = 0;
    for (;;) {
        linkWidth = QFontMetrics(linkFont).horizontalAdvance(link->text());
        text->widenRun(gapStart, gapLength, linkWidth);
        const bool fits = text->runRect(gapStart, 1).top() == text->runRect(sentenceEnd, 1).top();
        if (fits || linkFont.pixelSize() <= smallestPixelSize)
            break;
        linkFont.setPixelSize(linkFont.pixelSize() - 1);
    }
    link->setFont(linkFont);

    const QRect gap = text->runRect(gapStart, gapLength).translated(text->pos());
    if (gap.isEmpty())
        return;
    // Exactly as wide as the address: a press on "走一走。" beside it opens nothing.
    link->setGeometry(gap.left(), gap.center().y() - link->height() / 2, linkWidth, link->height());
}

void showAboutWindow(const QString &homePageText, const AboutWindow::AddressOpener &openAddress)
{
    AboutWindow about(homePageText, openAddress);
    about.exec();
}

} // namespace quarnel::ui
