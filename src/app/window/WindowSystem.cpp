/*
 * Detects whether windows are composited: a Wayland platform always counts, and X11 counts when
 * the compositing-manager selection of the default screen has an owner; mouse-button swapping is
 * passed on to the pointer mapping.
 */
#include "app/window/WindowSystem.h"

#include "platform/desktop/PointerMapping.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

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
    // Screen 0 gives "_NET_WM_CM_S0", the selection a compositing manager owns.
    const std::string selection = "_NET_WM_CM_S" + std::to_string(DefaultScreen(display));
    const Atom atom = XInternAtom(display, selection.c_str(), False);
    return atom != None && XGetSelectionOwner(display, atom) != None;
}

void SwapMouseButtons(bool swapped) {
    SetMouseButtonsSwapped(swapped);
}

} // namespace vz
