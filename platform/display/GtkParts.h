// The GTK presenter's own parts beside its windows: the desktop's message box
// and file chooser, the tray view, icons as GDK images and the desktop's
// own icons.
#pragma once

#include "platform/gdi/Icon.h"

typedef struct _GdkPixbuf GdkPixbuf;
typedef struct _GdkWindow GdkWindow;
typedef struct _GtkWindow GtkWindow;

namespace tavrin::display {
struct FrameHints;
}

namespace tavrin::display::gtk {

// Asks the desktop for only the buttons and edges hinted, in each way a
// window manager may read: its functions and its decorations (Motif hints).
void AskForFrame(GdkWindow* window, const FrameHints& hints);
// Requests to show, activate, minimise or maximise a window leave at once:
// held in the connection's buffer while the program goes on working, they
// would reach the desktop after what the user did meanwhile and undo it.
void SendRequestsNow();
// Open boxes and choosers that the desktop minimised with their owner come
// back once their owner is on screen again.
void BringBackDialogs();

// Makes the GTK message box and file chooser the defaults.
void InstallDialogs();
// Presses the button of the newest open dialog that answers so.
bool AnswerOpenDialog(int answer);
// Makes a GTK status icon the tray view; watches the desktop's tray.
void InstallTray();
// A new RGBA image of the icon (straight alpha); null when empty.
GdkPixbuf* PixbufFromIcon(const Icon& icon);
// A new image of the icon at size x size, loaded again from its resource
// when it came from one (else at its own size); null when empty.
GdkPixbuf* PixbufAtSize(HICON icon, int size);
// Gives the desktop's window the icon of our window's class (or its
// owner's) in every size a window manager may show.
void SetWindowIcons(GtkWindow* window, HWND hwnd);
// The icon theme's picture for a system icon (IDI_WARNING...), made once
// per size; null when the theme has none.
HICON StockIcon(UINT id, int size);

} // namespace tavrin::display::gtk
