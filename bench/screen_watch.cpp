/*
 * Watches one region of an X window for a redraw that changes its pixels, timed on the probe's
 * clock. The constructor connects to the display, asks DAMAGE for raw rectangles on the window and
 * keeps a first copy of the region's pixels. collect then drains the pending events, keeps the
 * time of the first rectangle that overlaps the region, reads the region back, and reports that
 * time only if the bytes differ from the kept copy, which they then replace. Any display failure
 * ends the process with exit code 1.
 */
#include "screen_watch.h"

#include "probe_clock.h"

#include <xcb/damage.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

[[noreturn]] void fail(const char *why)
{
    std::fprintf(stderr, "problem_probe: %s\n", why);
    std::exit(1);
}

} // namespace

ScreenWatch::ScreenWatch(xcb_window_t window, std::array<int, 4> region)
    : m_window(window)
    , m_region(region)
{
    m_connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection))
        fail("cannot open the display");
    const xcb_query_extension_reply_t *damage =
        xcb_get_extension_data(m_connection, &xcb_damage_id);
    if (damage == nullptr || !damage->present)
        fail("the X server has no DAMAGE extension");
    // DAMAGE numbers its events from the extension's first event code; collect compares each event
    // against this sum.
    m_damageEvent = damage->first_event + XCB_DAMAGE_NOTIFY;
    // The client announces its DAMAGE version before creating a damage object; the reply itself is
    // only freed.
    std::free(xcb_damage_query_version_reply(
        m_connection, xcb_damage_query_version(m_connection, 1, 1), nullptr));
    const xcb_damage_damage_t id = xcb_generate_id(m_connection);
    // Raw rectangles give one event per drawing with its own area, so there is no accumulated
    // damage to clear or subtract.
    xcb_damage_create(m_connection, id, m_window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
    // This baseline keeps the first redraw that leaves the digits unchanged from counting as a
    // problem.
    m_pixels = read();
    if (m_pixels.empty())
        fail("cannot read the window's pixels");
}

ScreenWatch::~ScreenWatch()
{
    xcb_disconnect(m_connection);
}

int ScreenWatch::fd() const
{
    return xcb_get_file_descriptor(m_connection);
}

std::optional<double> ScreenWatch::collect()
{
    std::optional<double> touched;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The time is taken as each event is pulled, not once per batch, so a late event in a long
        // batch keeps its own time.
        const double at = nowMs();
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owner(event, &std::free);
        // The top bit marks events sent by another client; it is masked off so they match too.
        if ((event->response_type & 0x7f) != m_damageEvent)
            continue;
        const auto *notify = reinterpret_cast<xcb_damage_notify_event_t *>(event);
        if (!touched && intersects(notify->area))
            touched = at;
    }
    if (xcb_connection_has_error(m_connection))
        fail("lost the display");
    if (!touched)
        return std::nullopt;
    std::vector<std::uint8_t> pixels = read();
    // A failed read or a repaint with identical pixels reports nothing and leaves the baseline as
    // it was.
    if (pixels.empty() || pixels == m_pixels)
        return std::nullopt;
    m_pixels = std::move(pixels);
    return touched;
}

bool ScreenWatch::intersects(const xcb_rectangle_t &area) const
{
    // Half-open overlap: a region at x 112 with width 56 covers 112 to 167, so an area starting at
    // x 168 misses it.
    return area.x < m_region[0] + m_region[2] && m_region[0] < area.x + area.width &&
           area.y < m_region[1] + m_region[3] && m_region[1] < area.y + area.height;
}

std::vector<std::uint8_t> ScreenWatch::read()
{
    xcb_get_image_reply_t *reply = xcb_get_image_reply(
        m_connection,
        xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, m_window,
                      static_cast<int16_t>(m_region[0]), static_cast<int16_t>(m_region[1]),
                      static_cast<uint16_t>(m_region[2]), static_cast<uint16_t>(m_region[3]), ~0U),
        nullptr);
    if (reply == nullptr)
        return {};
    const std::uint8_t *data = xcb_get_image_data(reply);
    std::vector<std::uint8_t> pixels(
        data, data + static_cast<std::size_t>(xcb_get_image_data_length(reply)));
    std::free(reply);
    return pixels;
}
