#pragma once

#include <sane/sane.h>

#include <memory>
#include <string>
#include <vector>

namespace vz {

class TSaneDevice;

// The entry points of the scanner library, resolved at run time.
struct TSaneApi {
    SANE_Status (*Init)(SANE_Int*, SANE_Auth_Callback) = nullptr;
    void (*Exit)() = nullptr;
    SANE_Status (*GetDevices)(const SANE_Device***, SANE_Bool) = nullptr;
    SANE_Status (*Open)(SANE_String_Const, SANE_Handle*) = nullptr;
    void (*Close)(SANE_Handle) = nullptr;
    const SANE_Option_Descriptor* (*GetOptionDescriptor)(SANE_Handle, SANE_Int) = nullptr;
    SANE_Status (*ControlOption)(SANE_Handle, SANE_Int, SANE_Action, void*, SANE_Int*) = nullptr;
    SANE_Status (*GetParameters)(SANE_Handle, SANE_Parameters*) = nullptr;
    SANE_Status (*Start)(SANE_Handle) = nullptr;
    SANE_Status (*Read)(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) = nullptr;
    void (*Cancel)(SANE_Handle) = nullptr;
    SANE_String_Const (*StrStatus)(SANE_Status) = nullptr;

    // "<what>: <the library's text for status>".
    std::string Describe(const std::string& what, SANE_Status status) const;
};

// One scanner the library knows of, as shown in the source selection.
struct TScanSource {
    std::string Name; // what Open takes, e.g. "test:0"
    std::string Vendor;
    std::string Model;
    std::string Type;
};

// The scanner library, loaded with dlopen when constructed and initialised; the
// destructor ends the library's session and unloads it. Loading fails with
// EScannerNotInstalledError when the file or one of its entry points is missing, and a
// failing initialisation with EScannerError. The library keeps process-wide state,
// so only one of these should live at a time; it is used from one thread at a time.
class TSaneLibrary {
public:
    static constexpr const char* kDefaultName = "libsane.so.1";

    explicit TSaneLibrary(const std::string& fileName = kDefaultName);
    ~TSaneLibrary();
    TSaneLibrary(const TSaneLibrary&) = delete;
    TSaneLibrary& operator=(const TSaneLibrary&) = delete;

    // Every scanner the library finds, local and on the network.
    std::vector<TScanSource> Sources() const;
    // Opens the scanner of that name; EScannerError when it cannot be opened.
    std::unique_ptr<TSaneDevice> Open(const std::string& name) const;

    const TSaneApi& Api() const { return api_; }

private:
    void* handle_ = nullptr;
    TSaneApi api_;
};

} // namespace vz
