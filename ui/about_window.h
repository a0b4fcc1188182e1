#pragma once

#include "ui/window_builder.h"

#include <QDialog>
#include <QString>

#include <cstddef>
#include <functional>

namespace quarnel::ui {

class TextPanel;
class TransparentLabel;

// The About window's controls, in the order of its table, which gives each its name.
enum class AboutControl {
    Banner,
    Link,
    Text,
};
inline constexpr std::size_t aboutControlCount = 3;

// The About window's definition: every control, its place and looks, in stacking order.
[[nodiscard]] const WindowDef &aboutWindowDef();

// The About window: what the program is for, and a red link to the maker's web page.
class AboutWindow final : public QDialog
{
    Q_OBJECT

public:
    using AddressOpener = std::function<void(const QString &address)>;

    // Every left-button press on the link hands homePageText to openAddress.
    AboutWindow(const QString &homePageText, AddressOpener openAddress, QWidget *parent = nullptr);

    [[nodiscard]] const BuiltControls &controls() const { return m_controls; }

private:
    [[nodiscard]] TransparentLabel &link() const;
    [[nodiscard]] TextPanel &text() const;
    void fitLinkOverGap();

    BuiltControls m_controls;
};

// Builds the About window afresh, runs it modally and returns once it is closed. No other
// window takes input meanwhile, while their timers, and with them the drill, go on.
void showAboutWindow(const QString &homePageText, const AboutWindow::AddressOpener &openAddress);

} // namespace quarnel::ui
