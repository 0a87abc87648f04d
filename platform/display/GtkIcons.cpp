// Icons between our windows and the desktop: our icons as GDK images in the
// sizes the desktop shows them, and the desktop's own pictures for the
// system's icons.
#include "platform/display/GtkParts.h"

#include "platform/gdi/Gdi.h"
#include "platform/win/ResourceImage.h"
#include "platform/win/Window.h"
#include "platform/win/WindowClass.h"

#include <gtk/gtk.h>

#include <map>

namespace tavrin::display::gtk {

namespace {

// The sizes window managers and task switchers pick from.
const int kWindowIconSizes[] = {16, 24, 32, 48, 64, 128};

// The class icon of the window, else of its owners: a dialog shows its
// program's icon.
HICON WindowIcon(HWND hwnd)
{
    // Walks from the window up its owner chain, and the first class icon found wins. An owned
    // dialog with no class icon of its own shows its owner's, or its owner's owner's.
    for (HWND at = hwnd; at; at = GetWindow(at, GW_OWNER)) {
        auto window = win::Window::FromHandle(at);
        if (window && window->GetClass() && window->GetClass()->m_info.hIcon)
            return window->GetClass()->m_info.hIcon;
    }
    // No window in the chain has a class icon, so SetWindowIcons leaves the GTK window's icon list
    // as it was.
    return nullptr;
}

// Only these four ids have a theme name. Any other id gives null, and StockIcon then returns null.
const char* ThemeIconName(UINT id)
{
    switch (id) {
    case 32513: return "dialog-error";
    case 32514: return "dialog-question";
    case 32515: return "dialog-warning";
    case 32516: return "dialog-information";
    default: return nullptr;
    }
}

} // namespace

GdkPixbuf* PixbufFromIcon(const Icon& icon)
{
    const int width = icon.Width(), height = icon.Height();
    if (width <= 0 || height <= 0)
        return nullptr;
    // An 8-bit RGBA pixbuf. Its rows may be padded, so each row starts at y * stride, not at y *
    // width * 4.
    GdkPixbuf* pixbuf = gdk_pixbuf_new(GDK_COLORSPACE_RGB, TRUE, 8, width, height);
    if (!pixbuf)
        return nullptr;
    guchar* pixels = gdk_pixbuf_get_pixels(pixbuf);
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const Surface& colour = icon.Colour();
    const std::vector<uint8_t>& mask = icon.Mask();
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const uint32_t p = colour.GetPixel(x, y);
            guchar* out = pixels + y * stride + x * 4;
            // The colour pixel is read as 0xAARRGGBB. For example, 0x80FF0000 gives R=255, G=0,
            // B=0, and A=128 when the icon has alpha.
            out[0] = static_cast<guchar>(p >> 16);
            out[1] = static_cast<guchar>(p >> 8);
            out[2] = static_cast<guchar>(p);
            // The mask is row-major with no padding. Pixel (3,2) of a 16-wide icon is
            // mask[2*16+3], which is mask[35].
            const size_t i = static_cast<size_t>(y) * width + x;
            // Without alpha the mask decides. A set mask byte makes the pixel fully transparent; a
            // clear byte, or a mask too short to reach it, makes it opaque.
            out[3] = icon.HasAlpha() ? static_cast<guchar>(p >> 24) : (i < mask.size() && mask[i] ? 0 : 255);
        }
    return pixbuf;
}

GdkPixbuf* PixbufAtSize(HICON icon, int size)
{
    // A size of zero or less, or a failed reload, keeps the original handle at its own size.
    if (HICON sized = size > 0 ? win::LoadIconLike(icon, size) : nullptr)
        icon = sized;
    auto image = IconFromHandle(icon);
    return image ? PixbufFromIcon(*image) : nullptr;
}

void SetWindowIcons(GtkWindow* window, HWND hwnd)
{
    HICON icon = WindowIcon(hwnd);
    if (!icon)
        return;
    GList* list = nullptr;
    // Sizes that give no image are skipped, so the list may hold fewer than six images or none.
    for (int size : kWindowIconSizes)
        if (GdkPixbuf* pixbuf = PixbufAtSize(icon, size))
            list = g_list_append(list, pixbuf);
    gtk_window_set_icon_list(window, list);
    // Drops this list and its references once the icon list has been set.
    g_list_free_full(list, g_object_unref);
}

HICON StockIcon(UINT id, int size)
{
    const char* name = ThemeIconName(id);
    if (!name || size <= 0)
        return nullptr;
    // Caches one icon per (id, size) for the process's lifetime. Failures are not cached, so a
    // missing theme picture is looked up again on every call.
    static std::map<std::pair<UINT, int>, HICON> made;
    if (auto it = made.find({id, size}); it != made.end())
        return it->second;
    // FORCE_SIZE scales the theme's picture to exactly size x size.
    GdkPixbuf* loaded = gtk_icon_theme_load_icon(gtk_icon_theme_get_default(), name, size,
                                                 GTK_ICON_LOOKUP_FORCE_SIZE, nullptr);
    if (!loaded)
        return nullptr;
    // The loop below reads 4 bytes per pixel, so an image without alpha first gets an opaque alpha
    // channel. Either way, rgba holds its own reference.
    GdkPixbuf* rgba = gdk_pixbuf_get_has_alpha(loaded) ? g_object_ref(loaded) : gdk_pixbuf_add_alpha(loaded, FALSE, 0, 0, 0);
    g_object_unref(loaded);
    const int width = gdk_pixbuf_get_width(rgba), height = gdk_pixbuf_get_height(rgba);
    const int stride = gdk_pixbuf_get_rowstride(rgba);
    const guchar* pixels = gdk_pixbuf_get_pixels(rgba);
    HICON icon = nullptr;
    if (auto colour = Surface::Create(width, height)) {
        std::vector<uint8_t> mask(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const guchar* p = pixels + y * stride + x * 4;
                // Packs the pixel back into 0xAARRGGBB, the reverse of PixbufFromIcon. The mask
                // marks only fully transparent pixels.
                colour->SetPixel(x, y, (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2]);
                mask[static_cast<size_t>(y) * width + x] = p[3] == 0;
            }
        // If the surface cannot be made, icon stays null and nothing is cached.
        icon = Register<HICON>(Icon::FromPixels(*colour, mask));
    }
    g_object_unref(rgba);
    if (icon)
        made[{id, size}] = icon;
    return icon;
}

} // namespace tavrin::display::gtk
