#pragma once

namespace vz {

// Whether the window system composites windows, so window opacity works: always
// under Wayland, under X11 when a compositing manager runs, never elsewhere (the
// offscreen platform of the tests, for instance). Decides the About window's fade,
// the main window's translucency and whether "Captions" is offered.
bool WindowSystemComposites();

// Swaps the primary and secondary mouse buttons of the whole X11 display, or swaps
// them back. Only touches the display when its mapping differs from the one asked
// for; does nothing on other window systems.
void SwapMouseButtons(bool swapped);

} // namespace vz
