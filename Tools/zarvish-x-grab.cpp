// zarvish-x-grab: writes a PNG of what the X server shows in a top-level window.
//
//   zarvish-x-grab TITLE OUT.png
//
// Finds the first mapped top-level window whose title (_NET_WM_NAME, else WM_NAME) is
// TITLE on the display of $DISPLAY and asks the server for its pixels (GetImage). The
// pixels come from the server, not from the application, so a window that never
// repainted shows here as it really is. Exit status: 0 written, 1 not found or failed,
// 2 wrong arguments.

#include <xcb/xcb.h>

#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

// XCB hands each reply over as a malloc'd block that the caller must release with free, so the
// deleter is std::free and not delete.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes over a raw reply, null included: an empty Reply tests false, which is how callers notice a
// failed request, and unique_ptr never calls the deleter on null.
template <typename T>
Reply<T> owned(T* reply)
{
    return Reply<T>(reply, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 is only_if_exists, so the server creates a name it doesn't know yet. None therefore
    // comes back only when the request itself fails.
    const auto reply = owned(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::char_traits<char>::length(name)), name),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// Returns the property's raw bytes, or nothing if it is absent, empty or of another type; on a
// type mismatch the server sends no value bytes, so the length test catches that too.
std::optional<std::string> title(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                 xcb_atom_t type)
{
    // The length limit counts 4-byte units, so 1024 reads at most 4096 bytes. A longer title is
    // cut there and can't equal the full text.
    const auto reply = owned(
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 1024), nullptr));
    if (!reply || reply->format != 8 || xcb_get_property_value_length(reply.get()) <= 0) return std::nullopt;
    // The length is passed explicitly because property data carries no terminating NUL.
    return std::string(static_cast<const char*>(xcb_get_property_value(reply.get())),
                       static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

// Viewable means that the window and all its ancestors are mapped. A window destroyed since the
// tree was read gives no reply and counts as not viewable.
bool isViewable(xcb_connection_t* connection, xcb_window_t window)
{
    const auto reply =
        owned(xcb_get_window_attributes_reply(connection, xcb_get_window_attributes(connection, window), nullptr));
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

// Depth first below `parent`: window managers wrap the application's window in frames.
std::optional<xcb_window_t> findWindow(xcb_connection_t* connection, xcb_window_t parent, const std::string& wanted,
                                       xcb_atom_t netName, xcb_atom_t utf8, int depth)
{
    const auto tree = owned(xcb_query_tree_reply(connection, xcb_query_tree(connection, parent), nullptr));
    if (!tree) return std::nullopt;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());
    // QueryTree lists children from bottom to top, so counting down tries the topmost first when
    // several share a title.
    for (int index = count - 1; index >= 0; --index) {
        const xcb_window_t child = children[index];
        // Skipping the child skips its whole subtree, as nothing below an unviewable window can be
        // viewable.
        if (!isViewable(connection, child)) continue;
        auto name = title(connection, child, netName, utf8);
        // WM_NAME is read only when _NET_WM_NAME gave nothing; a _NET_WM_NAME that merely differs
        // from the wanted title is not retried.
        if (!name) name = title(connection, child, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
        if (name && *name == wanted) return child;
        // The search starts at depth 0 with the root's children and recurses up to depth 3, so it
        // examines four levels of windows.
        if (depth < 3) {
            if (const auto found = findWindow(connection, child, wanted, netName, utf8, depth + 1)) return found;
        }
    }
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: zarvish-x-grab TITLE OUT.png\n");
        return 2;
    }
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "zarvish-x-grab: cannot connect to the X server\n");
        // xcb_connect returns a connection object even on failure, and it still has to be
        // released.
        xcb_disconnect(connection);
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    // With DISPLAY ":0.1" screenNumber is 1 and the iterator advances once. The test of rem stops
    // it at the end of the list.
    for (int index = 0; index < screenNumber && screens.rem; ++index) xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;

    const auto window =
        findWindow(connection, root, argv[1], atom(connection, "_NET_WM_NAME"), atom(connection, "UTF8_STRING"), 0);
    if (!window) {
        std::fprintf(stderr, "zarvish-x-grab: no mapped window titled \"%s\"\n", argv[1]);
        xcb_disconnect(connection);
        return 1;
    }
    // Width and height exclude the border, matching GetImage's origin 0, 0, which is the inside
    // corner of the window.
    const auto geometry = owned(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, *window), nullptr));
    const auto image = geometry
                           ? owned(xcb_get_image_reply(connection,
                                                       xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, *window, 0,
                                                                     0, geometry->width, geometry->height, ~0u),
                                                       nullptr))
                           : Reply<xcb_get_image_reply_t>(nullptr, &std::free);
    // Image is also null when geometry failed or the server refused GetImage, for example because
    // the window lies partly off the screen. A 16-bit window stops here, since its pixels don't
    // have the layout read below.
    if (!image || image->depth < 24) {
        std::fprintf(stderr, "zarvish-x-grab: the server gave no 24-bit picture of the window\n");
        xcb_disconnect(connection);
        return 1;
    }
    // Z pixmaps of depth 24 and 32 come as 32 bits a pixel, blue first.
    const int width = geometry->width;
    const int height = geometry->height;
    const auto* pixels = xcb_get_image_data(image.get());
    const int length = xcb_get_image_data_length(image.get());
    // Guards the QImage below, which reads width * height * 4 bytes without knowing the buffer's
    // size: 800 by 600 needs 1920000.
    if (length < width * height * 4) {
        std::fprintf(stderr, "zarvish-x-grab: the server's picture is shorter than the window\n");
        xcb_disconnect(connection);
        return 1;
    }
    // This constructor wraps the reply's memory without copying it, so image must outlive picture.
    // RGB32 ignores the fourth byte, so whatever a depth 32 window holds as alpha doesn't make the
    // PNG transparent.
    const QImage picture(pixels, width, height, width * 4, QImage::Format_RGB32);
    // The format is named explicitly, so the file is a PNG whatever its extension.
    const bool saved = picture.copy().save(QString::fromLocal8Bit(argv[2]), "PNG");
    xcb_disconnect(connection);
    if (!saved) {
        std::fprintf(stderr, "zarvish-x-grab: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
