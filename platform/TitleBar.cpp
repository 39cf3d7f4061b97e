/*
 * Keeps a window's system title bar empty while its Qt title is empty, and reads back the text the
 * system title bar actually holds. keepEmptyTitleBar attaches an event filter, owned by the
 * window, that blanks the native title on Show and on each title change. On Windows this goes
 * through SetWindowTextW. On X11, when built with CALVORA_X11_TITLES and xcb, it clears both the
 * _NET_WM_NAME and WM_NAME properties. On other systems it does nothing. titleBarText reads the
 * same properties back.
 */
#include "platform/TitleBar.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>

#include <cstdlib>

#if defined(Q_OS_WIN)
#include <windows.h>
#elif defined(CALVORA_X11_TITLES) && QT_CONFIG(xcb)
#define CALVORA_READS_X11 1
#include <xcb/xcb.h>
#endif

namespace platform {

namespace {

#ifdef CALVORA_READS_X11
xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

// Each call interns the atom in a blocking round trip. The reply is released with free, as xcb
// requires, and NONE is returned when there is no reply.
xcb_atom_t atom(xcb_connection_t* connection, const QByteArray& name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, false, name.size(), name.constData()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(reply);
    return found;
}

std::optional<QString> property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t name,
                                xcb_atom_t type) {
    // The length argument counts 32-bit units, so up to 16384 bytes are read. A property whose
    // type differs from the one asked for yields no text.
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, false, window, name, type, 0, 4096), nullptr);
    std::optional<QString> text;
    if (reply && reply->type == type)
        text = QString::fromUtf8(static_cast<const char*>(xcb_get_property_value(reply)),
                                 xcb_get_property_value_length(reply));
    free(reply);
    return text;
}
#endif

// Writes an empty title to the system's window, which Qt has made and named.
void clearSystemTitle(QWidget* window) {
#if defined(Q_OS_WIN)
    SetWindowTextW(reinterpret_cast<HWND>(window->internalWinId()), L"");
#elif defined(CALVORA_READS_X11)
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return;
    const auto id = xcb_window_t(window->internalWinId());
    // Both the UTF-8 EWMH name and the older WM_NAME are replaced with zero-length data. The flush
    // sends the requests without waiting for a reply.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom(connection, "_NET_WM_NAME"),
                        atom(connection, "UTF8_STRING"), 8, 0, nullptr);
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        0, nullptr);
    xcb_flush(connection);
#else
    Q_UNUSED(window);
#endif
}

class EmptyTitleBar : public QObject {
public:
    // With the window as its QObject parent, the filter is deleted together with the window.
    explicit EmptyTitleBar(QWidget* window)
        : QObject(window) {
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // Qt names the system's window when it makes it (before the window shows) and at each
        // change of title.
        if (event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) {
            auto* window = static_cast<QWidget*>(watched);
            // Testing internalWinId avoids creating a native window. Only an empty Qt title is
            // pushed to the system.
            if (window->windowTitle().isEmpty() && window->internalWinId())
                clearSystemTitle(window);
        }
        // Returning false lets the window handle the event as usual.
        return false;
    }
};

} // namespace

void keepEmptyTitleBar(QWidget* window) {
    new EmptyTitleBar(window);
}

std::optional<QString> titleBarText(QWidget* window) {
    // A window with no native window yet yields nothing, and none is created for it.
    if (!window->internalWinId())
        return std::nullopt;
#if defined(Q_OS_WIN)
    const auto id = reinterpret_cast<HWND>(window->internalWinId());
    // The buffer has one more character for the terminator and is then cut to the count actually
    // copied.
    std::wstring text(GetWindowTextLengthW(id) + 1, L'\0');
    text.resize(GetWindowTextW(id, text.data(), int(text.size())));
    return QString::fromStdWString(text);
#elif defined(CALVORA_READS_X11)
    xcb_connection_t* connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window->internalWinId());
    // The UTF-8 name is preferred, and WM_NAME is read only when it is missing or has a different
    // type.
    if (auto text = property(connection, id, atom(connection, "_NET_WM_NAME"),
                             atom(connection, "UTF8_STRING")))
        return text;
    return property(connection, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
#else
    return std::nullopt;
#endif
}

} // namespace platform
