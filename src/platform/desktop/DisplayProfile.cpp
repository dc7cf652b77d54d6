/*
 * Reads the _ICC_PROFILE property of the X11 root window through Qt's native X11 interface and
 * passes the bytes to CheckedIccProfile. Without an X11 display or the atom, or when the property
 * is not read whole as 8-bit data, it returns an empty vector.
 */
#include "platform/desktop/DisplayProfile.h"

#include "imaging/files/IccProfile.h"

#include <QGuiApplication>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace vz {

std::vector<std::uint8_t> DisplayIccProfile() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display) return {};
    // With only_if_exists set, no atom is created; None means no client has ever named this
    // property.
    const Atom property = XInternAtom(display, "_ICC_PROFILE", True);
    if (property == None) return {};
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The length is counted in 32-bit units; a larger property is no profile we keep.
    const long maxLength = long(kMaxIccProfileBytes / 4);
    const int status =
        XGetWindowProperty(display, DefaultRootWindow(display), property, 0, maxLength, False,
                           AnyPropertyType, &type, &format, &count, &after, &data);
    std::vector<std::uint8_t> profile;
    // after != 0 means the property was longer than maxLength units and was cut off; format 8
    // makes count a number of bytes.
    if (status == Success && data && format == 8 && after == 0)
        profile = CheckedIccProfile({data, std::size_t(count)});
    // The buffer Xlib allocated is freed whether the data was kept or rejected.
    if (data) XFree(data);
    return profile;
}

} // namespace vz
