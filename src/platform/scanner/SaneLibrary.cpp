/*
 * Loads the SANE shared library at run time. It resolves each entry point into a TSaneApi table
 * and initialises the library. It lists the scanners the library finds and opens devices that
 * share that table. If loading or initialisation fails, the library is unloaded again before the
 * error propagates. The destructor calls sane_exit and then unloads.
 */
#include "platform/scanner/SaneLibrary.h"

#include "platform/scanner/SaneDevice.h"
#include "platform/scanner/ScannerErrors.h"

#include <dlfcn.h>

namespace vz {

namespace {

// Some drivers hand back null texts; a device entry shows them empty.
std::string Text(SANE_String_Const text) {
    return text ? std::string(text) : std::string();
}

// dlsym returns a void pointer, which is cast to the field's own function-pointer type. A missing
// symbol is reported as "not installed", not as a scanner error.
template <typename F> void Resolve(void* handle, const char* symbol, F& function) {
    function = reinterpret_cast<F>(dlsym(handle, symbol));
    if (!function)
        throw EScannerNotInstalledError(std::string("The scanner library lacks ") + symbol);
}

} // namespace

std::string TSaneApi::Describe(const std::string& what, SANE_Status status) const {
    // If StrStatus is not yet resolved or returns null, the number is shown instead, for example
    // "…: status 4".
    const char* text = StrStatus ? StrStatus(status) : nullptr;
    return what + ": " + (text ? std::string(text) : "status " + std::to_string(int(status)));
}

TSaneLibrary::TSaneLibrary(const std::string& fileName) {
    // RTLD_NOW resolves all of the library's symbols at load time. RTLD_LOCAL keeps them out of
    // the process's global symbol namespace.
    handle_ = dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_)
        throw EScannerNotInstalledError("The scanner library " + fileName + " cannot be loaded");
    try {
        Resolve(handle_, "sane_init", api_.Init);
        Resolve(handle_, "sane_exit", api_.Exit);
        Resolve(handle_, "sane_get_devices", api_.GetDevices);
        Resolve(handle_, "sane_open", api_.Open);
        Resolve(handle_, "sane_close", api_.Close);
        Resolve(handle_, "sane_get_option_descriptor", api_.GetOptionDescriptor);
        Resolve(handle_, "sane_control_option", api_.ControlOption);
        Resolve(handle_, "sane_get_parameters", api_.GetParameters);
        Resolve(handle_, "sane_start", api_.Start);
        Resolve(handle_, "sane_read", api_.Read);
        Resolve(handle_, "sane_cancel", api_.Cancel);
        Resolve(handle_, "sane_strstatus", api_.StrStatus);
        SANE_Int version = 0;
        const SANE_Status status = api_.Init(&version, nullptr);
        if (status != SANE_STATUS_GOOD)
            throw EScannerError(api_.Describe("The scanner library cannot start", status));
    } catch (...) {
        dlclose(handle_);
        throw;
    }
}

TSaneLibrary::~TSaneLibrary() {
    // The library's session is ended with sane_exit before its code is unmapped.
    api_.Exit();
    dlclose(handle_);
}

std::vector<TScanSource> TSaneLibrary::Sources() const {
    const SANE_Device** devices = nullptr;
    // SANE_FALSE asks for all devices, not only local ones.
    const SANE_Status status = api_.GetDevices(&devices, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw EScannerError(api_.Describe("The scanners cannot be listed", status));
    std::vector<TScanSource> sources;
    // The device list ends at a null entry, and a null list yields no sources.
    for (std::size_t i = 0; devices && devices[i]; ++i) {
        const SANE_Device& device = *devices[i];
        sources.push_back(
            {Text(device.name), Text(device.vendor), Text(device.model), Text(device.type)});
    }
    return sources;
}

std::unique_ptr<TSaneDevice> TSaneLibrary::Open(const std::string& name) const {
    // The device keeps a reference to api_, so it must be destroyed before this library.
    return std::make_unique<TSaneDevice>(api_, name);
}

} // namespace vz
