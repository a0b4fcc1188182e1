// The toolkit's floor: a bare Qt Widgets window of the main window's size with one label,
// built and measured the same way as the program. With --repaint-every MS it is the CPU peer of
// a drill: a precise timer sets its label anew every MS milliseconds, as the drill's clock does.
#include <QApplication>
#include <QLabel>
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

    QTimer timer;
    int count = 0;
    const QStringList arguments = QApplication::arguments();
    if (const qsizetype at = arguments.indexOf(QStringLiteral("--repaint-every"));
        at >= 0 && at + 1 < arguments.size()) {
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, &label,
                         [&label, &count] { label.setText(QString::number(++count)); });
        timer.start(arguments.at(at + 1).toInt());
    }
    window.show();
    return app.exec();
}
