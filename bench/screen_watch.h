#pragma once

#include <xcb/xcb.h>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// When a problem appears on the screen: the X server's DAMAGE extension reports every drawing
// into the window; when a drawing touches the region (the problem counter, in window
// coordinates) the watch reads the region back and notes the time if its pixels changed. The
// time is when the server told the watch, a fraction of a millisecond after the pixels were in
// the frame buffer. Ends the probe when the display fails it.
class ScreenWatch final
{
public:
    ScreenWatch(xcb_window_t window, std::array<int, 4> region);
    ~ScreenWatch();
    ScreenWatch(const ScreenWatch &) = delete;
    ScreenWatch &operator=(const ScreenWatch &) = delete;

    [[nodiscard]] int fd() const;

    // Takes every event there is; returns the time of the first drawing into the region that
    // changed its pixels, if one did.
    std::optional<double> collect();

private:
    [[nodiscard]] bool intersects(const xcb_rectangle_t &area) const;
    std::vector<std::uint8_t> read();

    xcb_connection_t *m_connection = nullptr;
    xcb_window_t m_window;
    std::array<int, 4> m_region;
    std::uint8_t m_damageEvent = 0;
    std::vector<std::uint8_t> m_pixels;
};
