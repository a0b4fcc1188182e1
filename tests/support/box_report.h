#pragma once

#include <QAbstractButton>
#include <QByteArray>
#include <QMessageBox>
#include <QString>
#include <QTimer>

#include <cstddef>
#include <cstdio>

// For the stand-in programs that show the fatal-error box: what the box is like, printed on
// stdout for the test that runs them.
namespace quarnel::test {

// One line on stdout, UTF-8 byte for byte (on Windows, once stdout is in binary mode).
inline void say(const QString &line)
{
    const QByteArray bytes = (line + u'\n').toUtf8();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stdout);
    std::fflush(stdout);
}

// Line breaks as they are written in C, so that a text keeps to one line.
inline QString escaped(QString text)
{
    return text.replace(u'\r', QStringLiteral("\\r")).replace(u'\n', QStringLiteral("\\n"));
}

// A fatal-box observer: once the box is up, prints whether it shows, its modality and owner,
// then its caption, icon, buttons and text, and closes it with its OK button.
inline void reportAndCloseBox(QMessageBox &box)
{
    // A child of the box: the box lets its own timers run, and only those.
    auto *closer = new QTimer(&box);
    closer->setSingleShot(true);
    QObject::connect(closer, &QTimer::timeout, &box, [&box] {
        say(QStringLiteral("box up: visible=%1 modal=%2 parent=%3")
                .arg(box.isVisible())
                .arg(box.windowModality() == Qt::ApplicationModal ? QStringLiteral("application")
                                                                  : QStringLiteral("other"))
                .arg(box.parentWidget() == nullptr ? QStringLiteral("none")
                                                   : QStringLiteral("some")));
        say(QStringLiteral("box caption=%1 icon=%2 buttons=%3 text=%4")
                .arg(box.windowTitle())
                .arg(box.icon() == QMessageBox::Critical ? QStringLiteral("error")
                                                         : QStringLiteral("other"))
                .arg(box.buttons().size() == 1 && box.standardButtons() == QMessageBox::Ok
                         ? QStringLiteral("ok")
                         : QStringLiteral("other"))
                .arg(escaped(box.text())));
        box.button(QMessageBox::Ok)->click();
    });
    closer->start(300);
}

} // namespace quarnel::test
