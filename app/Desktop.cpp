#include "Desktop.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QStringList>
#include <QVersionNumber>
#include <QWidget>
#include <QWindow>

#include <algorithm>

#if QUORVANE_XCB
#include <QDeadlineTimer>
#include <QThread>

#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string_view>
#endif

namespace quorvane::app {

namespace {

// Hands the window the mouse buttons that reach a menu after it has closed.
class ClosedMenuClicks : public QObject {
public:
    explicit ClosedMenuClicks(QWidget& window) : QObject(&window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        const QEvent::Type type = event->type();
        if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease &&
            type != QEvent::MouseButtonDblClick)
            return false;
        const auto* menu = static_cast<QWidget*>(watched);
        QWindow* target = window_.windowHandle();
        if (menu->isVisible() || !target || !window_.isVisible())
            return false;
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (!window_.geometry().contains(global))
            return false; // outside the window: nothing of ours was meant
        // Through the window itself, so that the press reaches the control under the pointer and
        // the release that follows from the server goes where the press went.
        QMouseEvent forwarded(type, QPointF(target->mapFromGlobal(global)), mouse->globalPosition(),
                              mouse->button(), mouse->buttons(), mouse->modifiers(),
                              mouse->pointingDevice());
        forwarded.setTimestamp(mouse->timestamp());
        QCoreApplication::sendEvent(target, &forwarded);
        return true;
    }

private:
    QWidget& window_;
};

#if QUORVANE_XCB

// The X server's replies are the caller's to free.
struct FreeReply {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeReply>;

// The program's X connection, on Qt's xcb platform only.
xcb_connection_t* x11Connection() {
    const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t atom(xcb_connection_t* connection, std::string_view name) {
    const Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, uint16_t(name.size()), name.data()), nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t rootOf(xcb_connection_t* connection, xcb_window_t window) {
    const Reply<xcb_query_tree_reply_t> reply(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
    return reply ? reply->root : xcb_window_t(XCB_WINDOW_NONE);
}

// Whether the running window manager lists a hint among those it supports.
bool windowManagerSupports(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t hint) {
    constexpr uint32_t MostHints = 1024;
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection,
        xcb_get_property(connection, 0, root, atom(connection, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 0,
                         MostHints),
        nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* hints = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    const auto count = std::size_t(xcb_get_property_value_length(reply.get())) / sizeof hint;
    return std::find(hints, hints + count, hint) != hints + count;
}

// _NET_FRAME_EXTENTS of a window, left, right, top and bottom, once the window manager has set
// it.
std::optional<QMargins> frameExtents(xcb_connection_t* connection, xcb_window_t window,
                                     xcb_atom_t extents) {
    const Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
        nullptr));
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* widths = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return QMargins(int(widths[0]), int(widths[2]), int(widths[1]), int(widths[3]));
}

#endif

} // namespace

Desktop currentDesktop() {
    // "wayland", "wayland-egl" and the like.
    return QGuiApplication::platformName().startsWith(QLatin1StringView("wayland"))
               ? Desktop::Wayland
               : Desktop::X11;
}

bool mayStartOnWayland(const QStringList& arguments, const QString& platformVariable,
                       const QString& sessionType) {
    QString platform = platformVariable;
    // Qt takes "-platform name" and "--platform name"; the last one given counts.
    for (qsizetype i = 1; i + 1 < arguments.size(); ++i)
        if (arguments[i] == QLatin1StringView("-platform") ||
            arguments[i] == QLatin1StringView("--platform"))
            platform = arguments[++i];
    if (platform.isEmpty())
        return sessionType == QLatin1StringView("wayland");
    const QStringList tried = platform.split(QLatin1Char(';'));
    return std::any_of(tried.cbegin(), tried.cend(), [](const QString& name) {
        return name.trimmed().startsWith(QLatin1StringView("wayland"));
    });
}

void chooseWindowFrame(int argc, char* argv[]) {
#if defined(QUORVANE_DECORATION_KEY) && defined(QUORVANE_INSTALLED_PLUGINS)
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    if (!mayStartOnWayland(arguments, qEnvironmentVariable("QT_QPA_PLATFORM"),
                           qEnvironmentVariable("XDG_SESSION_TYPE")) ||
        qEnvironmentVariableIsSet("QT_WAYLAND_DECORATION"))
        return;
    const QVersionNumber running = QLibraryInfo::version();
    if (running.majorVersion() != QT_VERSION_MAJOR || running.minorVersion() != QT_VERSION_MINOR)
        return;
    // The program's own file, wherever it was started from (argv[0] may be a bare name).
    const QDir programDir = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    for (const QString& folder :
         {QStringLiteral("plugins"), QStringLiteral(QUORVANE_INSTALLED_PLUGINS)}) {
        const QString plugins = QDir::cleanPath(programDir.filePath(folder));
        if (QFileInfo(plugins + QLatin1StringView("/wayland-decoration-client")).isDir()) {
            QCoreApplication::addLibraryPath(plugins);
            qputenv("QT_WAYLAND_DECORATION", QUORVANE_DECORATION_KEY);
            return;
        }
    }
#else
    Q_UNUSED(argc);
    Q_UNUSED(argv);
#endif
}

bool placesOwnWindow(Desktop desktop) {
    return desktop == Desktop::X11;
}

bool activatesOwnWindow(Desktop desktop) {
    return desktop == Desktop::X11;
}

std::optional<QMargins> frameBeforeShowing(Desktop desktop, QWidget& window) {
    if (desktop != Desktop::X11)
        return std::nullopt;
#if QUORVANE_XCB
    xcb_connection_t* const connection = x11Connection();
    if (!connection)
        return std::nullopt;
    const auto id = xcb_window_t(window.winId());
    const xcb_window_t root = rootOf(connection, id);
    const xcb_atom_t request = atom(connection, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(connection, "_NET_FRAME_EXTENTS");
    if (root == XCB_WINDOW_NONE || !windowManagerSupports(connection, root, request))
        return std::nullopt;
    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = request;
    xcb_send_event(connection, 0, root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    xcb_flush(connection);
    // The window manager answers by setting the window's _NET_FRAME_EXTENTS, at once as a rule;
    // one that is busy or does not answer must not hold up the start for long.
    using namespace std::chrono_literals;
    const QDeadlineTimer patience(500ms);
    do {
        if (const std::optional<QMargins> frame = frameExtents(connection, id, extents)) {
            // The window manager counts the screen's pixels, the window its own.
            const qreal ratio = window.devicePixelRatioF();
            return QMargins(qRound(frame->left() / ratio), qRound(frame->top() / ratio),
                            qRound(frame->right() / ratio), qRound(frame->bottom() / ratio));
        }
        QThread::msleep(2);
    } while (!patience.hasExpired());
#else
    Q_UNUSED(window);
#endif
    return std::nullopt;
}

void showInTaskbarAs(Desktop desktop, QWidget& window, const QString& text) {
    if (desktop != Desktop::X11)
        return;
    window.setWindowIconText(text); // _NET_WM_ICON_NAME, which Qt sets
#if QUORVANE_XCB
    // WM_ICON_NAME, which Qt leaves empty and older taskbars read: Latin-1 text where the
    // name is Latin-1, as the property's type STRING asks, and UTF-8 otherwise.
    xcb_connection_t* const connection = x11Connection();
    if (!connection)
        return;
    const bool latin1 =
        std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 256; });
    const QByteArray bytes = latin1 ? text.toLatin1() : text.toUtf8();
    const xcb_atom_t type = latin1 ? xcb_atom_t(XCB_ATOM_STRING) : atom(connection, "UTF8_STRING");
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, xcb_window_t(window.winId()),
                        XCB_ATOM_WM_ICON_NAME, type, 8, uint32_t(bytes.size()), bytes.constData());
    xcb_flush(connection);
#endif
}

void handClosedMenuClicksToWindow(Desktop desktop, QWidget& window,
                                  std::initializer_list<QMenu*> menus) {
    if (desktop != Desktop::X11)
        return;
    auto* clicks = new ClosedMenuClicks(window); // owned by the window
    for (QMenu* menu : menus)
        menu->installEventFilter(clicks);
}

QPoint menuPoint(Desktop desktop, const PointerSeen& pointer, const QRect& window,
                 const QRect& button) {
    if (desktop == Desktop::X11)
        return pointer.point;
    // Before the pointer first comes over the window, the platform reports a point it never
    // saw, which may well lie inside the window.
    if (pointer.visitedWindow && window.contains(pointer.point))
        return pointer.point;
    return button.bottomLeft() + QPoint(0, 1);
}

} // namespace quorvane::app
