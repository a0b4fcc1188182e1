// The CPU peer: a bare Qt Widgets window of the main window's size whose one label a 2-second
// precise timer repaints, started beside Quarnel drilling at 2 seconds a problem. What Quarnel
// costs beyond it is the drill's own work: its banner, its tick, its four labels.
#include <QApplication>
#include <QLabel>
#include <QTimer>
#include <QWidget>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Timer peer"));
    window.resize(433, 428);
    QLabel label(QStringLiteral("0"), &window);
    label.setGeometry(112, 64, 56, 24);
    int count = 0;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &label,
                     [&label, &count] { label.setText(QString::number(++count)); });
    timer.start(2000);
    window.show();
    return app.exec();
}
