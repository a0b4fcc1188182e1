#pragma once

#include "engine/drill_view.h"

class QComboBox;
class QLabel;

namespace quarnel::ui {

class MainWindow;

// The drill's view of the main window: its four labels and its two selectors. What it draws
// on the display it also tells the window's problem reader, for a screen reader.
class MainWindowView final : public DrillView
{
public:
    explicit MainWindowView(MainWindow &window)
        : m_window(window)
    {}

    void setCaption(Label label, std::string_view text) override;
    void setLabelVisible(Label label, bool visible) override;
    [[nodiscard]] int selectedValue(Selector selector) const override;
    void setSelectorEnabled(Selector selector, bool enabled) override;

private:
    [[nodiscard]] QLabel &label(Label which) const;
    [[nodiscard]] QComboBox &selector(Selector which) const;

    MainWindow &m_window;
};

} // namespace quarnel::ui
