/*
 * Talks to the X server over xcb to find the process behind the active window and to bring a
 * window forward. Each public function opens its own Display, which connects, finds the default
 * screen's root window and disconnects when it goes out of scope. Its helpers intern atoms, read
 * one 32-bit property value and read the input focus. Replies are held so that they are freed on
 * every return path.
 */
#include "platform/ActiveWindow.h"

#include "platform/ExePath.h"

#include <QFileInfo>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace platform {

namespace {

// xcb replies are malloc'ed and freed by the caller.
template <typename T> using Reply = std::unique_ptr<T, decltype(&std::free)>;
template <typename T> Reply<T> reply(T* r)
{
    return Reply<T>(r, &std::free);
}

// A short-lived connection to the display named by DISPLAY, and its default screen's root window.
class Display {
public:
    Display()
    {
        int screenNumber = 0;
        // xcb_connect returns a connection object even on failure, which has_error then reports;
        // the destructor disconnects it either way.
        m_conn = xcb_connect(nullptr, &screenNumber);
        if (xcb_connection_has_error(m_conn))
            return;
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_conn));
        // Steps to the screen named by DISPLAY. A screen number past the list leaves m_root at
        // none, so ok() fails.
        for (int i = 0; it.rem > 0 && i < screenNumber; ++i)
            xcb_screen_next(&it);
        if (it.rem > 0)
            m_root = it.data->root;
    }
    ~Display() { xcb_disconnect(m_conn); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    bool ok() const { return m_root != XCB_NONE; }
    xcb_connection_t* conn() const { return m_conn; }
    xcb_window_t root() const { return m_root; }

    xcb_atom_t atom(const char* name) const
    {
        // only_if_exists is 1, so an atom that no client has created comes back as none instead of
        // being made.
        const auto r = reply(xcb_intern_atom_reply(
            m_conn, xcb_intern_atom(m_conn, 1, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    }

    // The first 32-bit value of a window property of the given type.
    std::optional<uint32_t> cardinal(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) const
    {
        if (property == XCB_ATOM_NONE)
            return std::nullopt;
        const auto r =
            reply(xcb_get_property_reply(m_conn, xcb_get_property(m_conn, 0, window, property, type, 0, 1), nullptr));
        // One value of 32 bits is asked for. A property of another type comes back with no value,
        // and like any other format or a short value it counts as absent.
        if (!r || r->format != 32 || xcb_get_property_value_length(r.get()) < 4)
            return std::nullopt;
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_property_value(r.get()), sizeof value);
        return value;
    }

    xcb_window_t inputFocus() const
    {
        const auto r = reply(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr));
        return r ? r->focus : XCB_NONE;
    }

private:
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// What a pager puts into the _NET_ACTIVE_WINDOW request as its source.
constexpr uint32_t kSourcePager = 2;

void requestActivation(const Display& d, xcb_window_t window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = d.atom("_NET_ACTIVE_WINDOW");
    event.data.data32[0] = kSourcePager;
    event.data.data32[1] = XCB_CURRENT_TIME;
    if (event.type == XCB_ATOM_NONE)
        return; // no window manager that speaks the desktop protocol
    // The request is sent to the root with the substructure masks, which is how the desktop
    // protocol routes it to the window manager.
    xcb_send_event(d.conn(), 0, d.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
}

} // namespace

QString activeWindowExe()
{
    const Display d;
    if (!d.ok())
        return {};
    const std::optional<uint32_t> window = d.cardinal(d.root(), d.atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW);
    // A window id of none means that no window is active.
    if (!window || *window == XCB_NONE)
        return {};
    const std::optional<uint32_t> pid = d.cardinal(*window, d.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!pid || *pid == 0)
        return {};
    const QString exe = executablePathOf(*pid);
    // Only the executable's file name is returned, without its directory.
    return exe.isEmpty() ? QString() : QFileInfo(exe).fileName();
}

bool activateWindow(quint32 window)
{
    const Display d;
    if (!d.ok() || window == XCB_NONE)
        return false;
    const auto attributes =
        reply(xcb_get_window_attributes_reply(d.conn(), xcb_get_window_attributes(d.conn(), window), nullptr));
    if (!attributes)
        return false;
    // A window that already has the focus returns true without being restacked or sent anything.
    if (d.inputFocus() == window)
        return true;
    const uint32_t above = XCB_STACK_MODE_ABOVE;
    // Raising, the activation request and the focus change are sent in this order. The checked
    // focus call waits for the server, so all three are handled before the focus is read back.
    xcb_configure_window(d.conn(), window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
    requestActivation(d, window);
    // An unmapped window cannot take the focus; the error only means the answer is false.
    std::free(xcb_request_check(
        d.conn(), xcb_set_input_focus_checked(d.conn(), XCB_INPUT_FOCUS_PARENT, window, XCB_CURRENT_TIME)));
    return d.inputFocus() == window;
}

} // namespace platform
