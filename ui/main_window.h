#pragma once

#include <QWidget>

namespace quarnel::ui {

class OuterGeometry;

// The program's main window, built from the table in main_window_table.cpp: its controls, its
// outer size and centred place, and Esc closing it. It runs no program code of its own; app/
// binds the controls' events to the drill's and the hiding modes' handlers. The window is
// created hidden; show() it when start-up is done.
class MainWindow final : public QWidget
{
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    OuterGeometry *m_geometry = nullptr;
};

} // namespace quarnel::ui
