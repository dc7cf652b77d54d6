/*
 * Asks the X11 connection that Qt already holds whether a compositing manager is running, and
 * swaps the primary and secondary pointer buttons. Under Wayland, compositing is taken as present;
 * without an X11 display both functions give up quietly.
 */
#include "app/WindowSystem.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

#include <vector>

namespace vz {

namespace {

Display* X11Display() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->display() : nullptr;
}

} // namespace

bool WindowSystemComposites() {
    if (!qGuiApp) return false;
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return true;
    Display* display = X11Display();
    if (!display) return false;
    // A compositing manager owns the selection _NET_WM_CM_S<n> for screen n, for example
    // _NET_WM_CM_S0 on screen 0.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return atom != None && XGetSelectionOwner(display, atom) != None;
}

void SwapMouseButtons(bool swapped) {
    Display* display = X11Display();
    if (!display) return;
    unsigned char map[256];
    const int count = XGetPointerMapping(display, map, int(sizeof map));
    // With fewer than three buttons there is nothing to swap.
    if (count < 3) return;
    const unsigned char primary = swapped ? 3 : 1;
    const unsigned char secondary = swapped ? 1 : 3;
    // A mapping that is already as wanted is not written back.
    if (map[0] == primary && map[2] == secondary) return;
    map[0] = primary;
    map[2] = secondary;
    XSetPointerMapping(display, map, count);
    XFlush(display);
}

} // namespace vz
