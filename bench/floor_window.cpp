// The toolkit's floor: a bare Qt Widgets window of the main window's size with one label,
// built and measured the same way as the program. With --repaint-every MS a precise timer sets
// its label anew every MS milliseconds, as the drill's clock does; with --banner GIF a QLabel
// plays that animation stretched by QMovie where the main window has its banner. Both together
// are the CPU peer of a drill.
#include <QApplication>
#include <QLabel>
#include <QMovie>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor"));
    window.resize(433, 428);
    QLabel label(QStringLiteral("0"), &window);
    label.setGeometry(112, 64, 56, 24);

    const QStringList arguments = QApplication::arguments();
    const auto option = [&arguments](const QString &name) {
        const qsizetype at = arguments.indexOf(name);
        return at >= 0 && at + 1 < arguments.size() ? arguments.at(at + 1) : QString();
    };

    QTimer timer;
    int count = 0;
    if (const QString period = option(QStringLiteral("--repaint-every")); !period.isEmpty()) {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &label,
                         [&label, &count] { label.setText(QString::number(++count)); });
        timer.start(period.toInt());
    }

    QLabel banner(&window);
    QMovie movie;
    if (const QString path = option(QStringLiteral("--banner")); !path.isEmpty()) {
        banner.setGeometry(-12, 361, 443, 61);
        movie.setFileName(path);
        movie.setScaledSize(banner.size());
        banner.setMovie(&movie);
        movie.start();
    }
    window.show();
    return app.exec();
}
