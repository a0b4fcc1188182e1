#pragma once

#include "ui/control_table.h"

#include <QFont>
#include <QObject>
#include <QString>
#include <QWidget>

#include <vector>

namespace quarnel::ui {

// The controls of a built window by their rows' ids.
class BuiltControls final
{
public:
    BuiltControls() = default;
    explicit BuiltControls(std::vector<QObject *> byId)
        : m_byId(std::move(byId))
    {}

    // The control with this id. Every id of a table is built (idsCoverEveryRow), so only a
    // class that does not fit the row's kind can fail, and that ends the program at once
    // rather than handing out null; tests build every table and ask for every id.
    template<typename T = QWidget>
    [[nodiscard]] T &get(ControlId id) const
    {
        T *typed = qobject_cast<T *>(m_byId.at(id.index()));
        if (!typed)
            qFatal("control %zu is no %s", id.index(), T::staticMetaObject.className());
        return *typed;
    }
    [[nodiscard]] const std::vector<QObject *> &all() const { return m_byId; }

private:
    std::vector<QObject *> m_byId;
};

// Makes every control of `def` inside `window`: each with its name as objectName, place, size,
// caption, font, colours, tab stop, accessible name and buddy, combo boxes filled and selected,
// and the stacking order of the table (first on top).
BuiltControls buildControls(QWidget &window, const WindowDef &def);

// Sets the window's own properties: objectName, caption, icon, and the button-face background.
void applyWindowLooks(QWidget &window, const WindowDef &def);

[[nodiscard]] QFont fontFor(FontStyle style);

// UTF-8 from a table to a QString; "\r\n" becomes Qt's line break.
[[nodiscard]] QString tableText(std::string_view utf8);

} // namespace quarnel::ui
