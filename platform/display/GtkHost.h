// What the GTK presenter offers the WebKit engine and its own dialogs: native
// widgets placed over a window's client rectangle inside the GTK window of its
// top-level window, the keyboard focus between them, the key mapping and the
// modal run of a GTK dialog. Only the GTK sources include this.
#pragma once

#include "platform/base/Types.h"

#include <functional>

typedef struct _GtkWidget GtkWidget;
typedef struct _GtkWindow GtkWindow;
typedef union _GdkEvent GdkEvent;

namespace tavrin::display::gtk {

// True once the GTK presenter runs on this process.
bool IsRunning();

// Puts the widget over the host window (a child window of ours). The widget
// follows the host: shown over its client area while the host and its
// top-level window are visible, hidden otherwise. The presenter holds a
// reference until DetachWidget.
void AttachWidget(HWND host, GtkWidget* widget);
void DetachWidget(HWND host);
// The host moved, changed size or visibility.
void PlaceWidget(HWND host);
// The host's widget lost our focus: the keyboard goes back to the window
// system's own surface of its top-level window.
void ReleaseFocus(HWND host);

// Injects a widget's input into our queue in the order the desktop gave it
// to any of our widgets: after the desktop changes and input still waiting.
void QueueInput(std::function<void()> inject);
// The same for a key (state: its GDK modifier and button state) and for a
// button going down or up: a key typed while a click on our windows is still
// on its way to us waits for that click.
void QueueKeyInput(unsigned state, std::function<void()> inject);
void QueueButtonInput(unsigned button, bool down, std::function<void()> inject);
// A key as the desktop gave it, to whichever widget: the key injected into
// our queue carries the serial returned as its extra information, so the
// window our loop gives it to can hand the very event on to its widget
// (typed ahead, a key may reach a page before it had the desktop's focus).
ULONG_PTR HoldKey(const GdkEvent* event);
// The held key of that serial, or null; the caller frees it. Keys held
// before it went to our own windows and are dropped.
GdkEvent* TakeHeldKey(ULONG_PTR serial);

// The virtual key of a GDK key value; 0 for none.
UINT VirtualKeyFromKeyval(unsigned int keyval);
// A point in the host window's client area, in screen coordinates.
POINT HostToScreen(HWND host, double x, double y);

// The GTK window showing a window of ours (any window: its top-level's), or null.
GtkWindow* GtkWindowOf(HWND hwnd);
// Shows a dialog modal to the owner's top-level window and runs our message
// loop until the dialog answers; the GTK response. A WM_QUIT ends the run
// (and is posted again) with deleteResponse. The caller holds a reference
// to the dialog: it may be destroyed under the run when its owner goes.
int RunDialog(GtkWidget* dialog, HWND owner, int deleteResponse);

} // namespace tavrin::display::gtk
