#pragma once

#include "assets/embedded_assets.h"

#include <QIcon>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <type_traits>

namespace quarnel::ui {

// The vocabulary of a window definition. A window is one table of ControlDef rows, read top
// to bottom like the window itself; window_builder.h turns it into widgets. Each window has an
// enum class naming its controls, and a row's id is one of its values: code reaches a control
// by that id, and the table is the one place that spells the control's name.

// A row's id, a parent or a buddy: a value of the window's own enum class, or none (as a
// parent, the window itself).
class ControlId
{
public:
    constexpr ControlId() = default;
    template<typename Id>
    requires std::is_enum_v<Id>
    constexpr ControlId(Id id)
        : m_value(static_cast<int>(id))
    {}

    [[nodiscard]] constexpr bool isNone() const { return m_value < 0; }
    [[nodiscard]] constexpr std::size_t index() const { return static_cast<std::size_t>(m_value); }
    friend constexpr bool operator==(ControlId, ControlId) = default;

private:
    int m_value = -1;
};

enum class ControlKind {
    GroupBox,
    RadioButton,
    Label,
    PictureBox,
    PushButton,
    ComboBox,
    Timer,            // no visible form; place and size have no effect
    TransparentLabel, // draws only its caption, single line; what lies behind shows through
    TextPanel,        // word-wrapped caption from the top, inside a sunken edge
};

enum class FontStyle {
    System,   // the application's default font
    Numbers,  // 64 px, bold
    Text,     // 19 px, normal
    TextBold, // 19 px, bold
};

enum class Fill {
    Standard,   // whatever the style paints
    ButtonFace, // the palette's button colour
    White,      // #FFFFFF
};

enum class Ink {
    Black, // #000000
    Red,   // #FF0000
};

enum class Align {
    Left,   // horizontally; captions of labels are always centred vertically
    Centre, // both ways
};

enum class PictureFit {
    OwnSize, // drawn at its own size from the top-left corner
    Stretch, // scaled to the whole box
};

struct Place
{
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

struct ComboItem
{
    std::string_view text; // UTF-8
    int value = 0;         // the item value, kept as Qt::UserRole data
};

struct ControlDef
{
    ControlId id;
    std::string_view name; // UTF-8; becomes the objectName
    ControlKind kind = ControlKind::Label;
    ControlId parent; // a group box, or none for the window
    Place place;
    bool tabStop = false;
    std::string_view caption; // UTF-8; "\r\n" breaks a line
    FontStyle font = FontStyle::System;
    Fill background = Fill::Standard;
    Align align = Align::Left;
    std::span<const ComboItem> items = {};
    int selected = -1; // the item selected at load
    std::optional<Asset> picture = {};
    PictureFit fit = PictureFit::OwnSize;
    Ink ink = Ink::Black;
    // What a screen reader calls the control where its caption does not say it (UTF-8).
    std::string_view accessibleName = {};
    // The control this label names for a screen reader (QLabel::setBuddy).
    ControlId buddy = {};

    [[nodiscard]] constexpr ControlDef named(std::string_view spoken) const
    {
        ControlDef row = *this;
        row.accessibleName = spoken;
        return row;
    }
    [[nodiscard]] constexpr ControlDef labelling(ControlId control) const
    {
        ControlDef row = *this;
        row.buddy = control;
        return row;
    }
};

struct WindowDef
{
    std::string_view name; // objectName
    std::string_view caption;
    int outerWidth = 0; // frame and title bar included
    int outerHeight = 0;
    Fill background = Fill::ButtonFace;
    QIcon (*icon)() = nullptr;
    std::span<const ControlDef> controls;
};

// True when the rows' ids are 0 to count - 1, each once, every parent is a group box of an
// earlier row, and only labels have buddies, each one a row of the table. Each table asserts it at
// compile time, so a control that code asks for by id is always built.
[[nodiscard]] constexpr bool idsCoverEveryRow(std::span<const ControlDef> rows, std::size_t count)
{
    if (rows.size() != count)
        return false;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (rows[i].id.isNone() || rows[i].id.index() >= count)
            return false;
        bool parentBefore = rows[i].parent.isNone();
        bool buddyFound = rows[i].buddy.isNone();
        if (!buddyFound && rows[i].kind != ControlKind::Label)
            return false;
        for (std::size_t j = 0; j < rows.size(); ++j) {
            if (j != i && rows[j].id == rows[i].id)
                return false;
            if (j < i && rows[j].id == rows[i].parent && rows[j].kind == ControlKind::GroupBox)
                parentBefore = true;
            if (rows[j].id == rows[i].buddy)
                buddyFound = true;
        }
        if (!parentBefore || !buddyFound)
            return false;
    }
    return true;
}

} // namespace quarnel::ui
