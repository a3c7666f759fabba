/*
 * Tests platform::activeWindowExe and platform::activateWindow against an Xvfb server started for
 * each test, so the test runs on a display of its own. XServer creates plain windows and sets
 * 32-bit properties through xcb, and a round trip follows each change so the server has applied it
 * before the code under test reads it. Tests skip when no server could be reached.
 */
#include "platform/ActiveWindow.h"

#include "tests/support/EnvGuard.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

// A private X server for one test, with DISPLAY pointing at it while the test runs.
class XServer {
public:
    XServer()
    {
        if (QStandardPaths::findExecutable("Xvfb").isEmpty())
            return;
        // The server writes the display number it chose to the given descriptor: its standard output.
        m_server.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        // The empty loop keeps waiting until a whole line with the display number is buffered or
        // five seconds pass with no new output.
        while (m_server.waitForReadyRead(5000) && !m_server.canReadLine()) {
        }
        const QByteArray number = m_server.readLine().trimmed();
        // If Xvfb is missing, failed or printed nothing, m_root stays XCB_NONE and ok() reports
        // false.
        if (number.isEmpty())
            return;
        qputenv("DISPLAY", ":" + number);
        m_conn = xcb_connect(nullptr, nullptr);
        // On a failed connection m_root also stays unset, so the test skips; the connection is
        // still disconnected in the destructor.
        if (xcb_connection_has_error(m_conn))
            return;
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_conn)).data->root;
    }
    ~XServer()
    {
        if (m_conn)
            xcb_disconnect(m_conn);
        m_server.kill();
        m_server.waitForFinished(5000);
    }

    bool ok() const { return m_root != XCB_NONE; }
    xcb_window_t root() const { return m_root; }

    // A 100x100 child of the root; leaving it unmapped gives a window that cannot take the input
    // focus.
    xcb_window_t window(bool mapped)
    {
        const xcb_window_t w = xcb_generate_id(m_conn);
        xcb_create_window(m_conn, XCB_COPY_FROM_PARENT, w, m_root, 0, 0, 100, 100, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped)
            xcb_map_window(m_conn, w);
        sync();
        return w;
    }

    // Replaces the named property with one 32-bit value of the given type, such as a window id
    // under _NET_ACTIVE_WINDOW or a pid under _NET_WM_PID.
    void set(xcb_window_t window, const char* property, xcb_atom_t type, uint32_t value)
    {
        xcb_change_property(m_conn, XCB_PROP_MODE_REPLACE, window, atom(property), type, 32, 1, &value);
        sync();
    }

    xcb_window_t focus()
    {
        auto* r = xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr);
        const xcb_window_t f = r ? r->focus : XCB_NONE;
        std::free(r);
        return f;
    }

private:
    xcb_atom_t atom(const char* name)
    {
        auto* r = xcb_intern_atom_reply(m_conn, xcb_intern_atom(m_conn, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    // Any request with a reply serves as a round trip: once the reply arrives the server has
    // handled every earlier request on this connection.
    void sync() { std::free(xcb_get_input_focus_reply(m_conn, xcb_get_input_focus(m_conn), nullptr)); }

    testsupport::EnvGuard m_display{"DISPLAY"};
    QProcess m_server;
    xcb_connection_t* m_conn = nullptr;
    xcb_window_t m_root = XCB_NONE;
};

// Must be used directly in a TEST body, since GTEST_SKIP returns from the enclosing function.
#define NEED_X(x)                                                                                                      \
    if (!(x).ok())                                                                                                     \
    GTEST_SKIP() << "no Xvfb to run a private X server"

TEST(ActiveWindow, NothingWithoutADisplay)
{
    const testsupport::EnvGuard display("DISPLAY");
    // An unreachable display and, below, no DISPLAY at all must both give an empty name.
    qputenv("DISPLAY", ":65000"); // no server there
    EXPECT_EQ(platform::activeWindowExe(), QString());
    EXPECT_FALSE(platform::activateWindow(1));
    qunsetenv("DISPLAY");
    EXPECT_EQ(platform::activeWindowExe(), QString());
}

TEST(ActiveWindow, NamesTheExecutableOfTheActiveWindowsProcess)
{
    XServer x;
    NEED_X(x);
    EXPECT_EQ(platform::activeWindowExe(), QString()) << "no active window yet";

    const xcb_window_t w = x.window(true);
    x.set(x.root(), "_NET_ACTIVE_WINDOW", XCB_ATOM_WINDOW, w);
    EXPECT_EQ(platform::activeWindowExe(), QString()) << "the window names no process";

    // With the test's own pid the expected name is this test binary's file name, without its
    // folder.
    x.set(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, uint32_t(::getpid()));
    EXPECT_EQ(platform::activeWindowExe(), QFileInfo(QCoreApplication::applicationFilePath()).fileName());

    x.set(w, "_NET_WM_PID", XCB_ATOM_CARDINAL, 0x7ffffff0u); // no such process
    EXPECT_EQ(platform::activeWindowExe(), QString());
}

TEST(ActiveWindow, ActivatingGivesAMappedWindowTheFocus)
{
    XServer x;
    NEED_X(x);
    const xcb_window_t shown = x.window(true);
    const xcb_window_t other = x.window(true);
    EXPECT_TRUE(platform::activateWindow(shown));
    EXPECT_EQ(x.focus(), shown);
    EXPECT_TRUE(platform::activateWindow(shown)) << "already active";
    EXPECT_TRUE(platform::activateWindow(other));
    EXPECT_EQ(x.focus(), other);

    EXPECT_FALSE(platform::activateWindow(x.window(false))) << "an unmapped window cannot take the focus";
    EXPECT_EQ(x.focus(), other);
    EXPECT_FALSE(platform::activateWindow(0)) << "no window";
    EXPECT_FALSE(platform::activateWindow(0x3fffff)) << "an id that is no window";
}

} // namespace
