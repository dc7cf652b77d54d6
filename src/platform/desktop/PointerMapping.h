#pragma once

#include <optional>
#include <span>
#include <vector>

namespace vz {

// The pointer's button mapping (X11: entry i is the logical button of physical
// button i + 1) with the primary and secondary buttons swapped (3 and 1) or in their
// usual places (1 and 3); the other buttons keep theirs. Nothing when the mapping
// already is so, or has fewer than three buttons.
std::optional<std::vector<unsigned char>> PointerMappingFor(std::span<const unsigned char> mapping,
                                                            bool swapped);

// Swaps the primary and secondary mouse buttons of the whole X11 display the
// program runs on, or swaps them back; the display is only touched when its mapping
// differs. Does nothing on other window systems (Wayland, offscreen).
void SetMouseButtonsSwapped(bool swapped);

} // namespace vz
