#pragma once

#include "ui/main_window_table.h"
#include "ui/window_builder.h"

#include <QWidget>

#include <memory>

class QAbstractButton;

namespace quarnel::ui {

class PreciseTimer;
class ProblemReader;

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

    // The buttons: Start, Stop, About and the four hiding options.
    [[nodiscard]] QAbstractButton &button(MainControl which) const;
    // 时钟1, the drill's clock.
    [[nodiscard]] PreciseTimer &timer() const;
    [[nodiscard]] const BuiltControls &controls() const { return m_controls; }
    // Told by whatever draws the problems, which a screen reader then hears.
    [[nodiscard]] ProblemReader &problemReader() const { return *m_problemReader; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    BuiltControls m_controls;
    std::unique_ptr<ProblemReader> m_problemReader;
};

} // namespace quarnel::ui
