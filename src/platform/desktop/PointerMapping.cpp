/*
 * Swaps or restores the primary and secondary mouse buttons of an X11 display.
 * SetMouseButtonsSwapped reads the current pointer mapping, PointerMappingFor works out the
 * changed mapping without touching the display, and the mapping is written back only when it
 * returns one.
 */
#include "platform/desktop/PointerMapping.h"

#include <QGuiApplication>

#include <X11/Xlib.h>

namespace vz {

std::optional<std::vector<unsigned char>> PointerMappingFor(std::span<const unsigned char> mapping,
                                                            bool swapped) {
    if (mapping.size() < 3) return std::nullopt;
    const unsigned char primary = swapped ? 3 : 1;
    const unsigned char secondary = swapped ? 1 : 3;
    // Example: {1, 2, 3} with swapped gives {3, 2, 1}; asking again for {3, 2, 1} gives nothing,
    // so the display is not written.
    if (mapping[0] == primary && mapping[2] == secondary) return std::nullopt;
    std::vector<unsigned char> changed(mapping.begin(), mapping.end());
    changed[0] = primary;
    changed[2] = secondary;
    return changed;
}

void SetMouseButtonsSwapped(bool swapped) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return;
    unsigned char map[256];
    const int count = XGetPointerMapping(display, map, int(sizeof map));
    // Zero or fewer entries means no buttons are reported, and nothing is changed.
    if (count <= 0) return;
    const auto changed = PointerMappingFor(std::span(map, std::size_t(count)), swapped);
    if (!changed) return;
    XSetPointerMapping(display, changed->data(), int(changed->size()));
    // Flushing sends the request at once instead of leaving it in Xlib's output buffer.
    XFlush(display);
}

} // namespace vz
