#pragma once

#include "engine/drill_view.h"

#include <array>

class QComboBox;
class QWidget;

namespace quarnel::sound {
class TickSound;
}

namespace quarnel::ui {

class CaptionLabel;

// The drill's view of the main window: its four labels, its two selectors and the tick sound.
class MainWindowView final : public DrillView
{
public:
    MainWindowView(QWidget &window, sound::TickSound &tick);

    void setCaption(Label label, std::string_view text) override;
    void setLabelVisible(Label label, bool visible) override;
    [[nodiscard]] int selectedValue(Selector selector) const override;
    void setSelectorEnabled(Selector selector, bool enabled) override;
    void playTick() override;

private:
    [[nodiscard]] CaptionLabel &label(Label which) const;
    [[nodiscard]] QComboBox &selector(Selector which) const;

    std::array<CaptionLabel *, 4> m_labels{};
    std::array<QComboBox *, 2> m_selectors{};
    sound::TickSound &m_tick;
};

} // namespace quarnel::ui
