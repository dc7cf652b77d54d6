/*
 * Finds image plug-ins as shared libraries and drives them through the C interface of
 * ImagePluginAbi.h. The constructor opens each ".so" file of a folder in name order and keeps
 * those with the needed exports, and Find picks the first plug-in whose filter names the
 * extension. Load calls the plug-in, converts its record with PictureFromContainer, takes its ICC
 * profile and frees the record. Save and SaveKeepingAlpha hand the picture's own rows to the
 * plug-in, which writes to a temporary file name. ProgramPlugins builds one shared instance from
 * the program's folder on first use.
 */
#include "imaging/files/ImagePlugins.h"

#include "base/FileError.h"
#include "imaging/core/ImageError.h"
#include "imaging/files/FileIO.h"
#include "imaging/files/IccProfile.h"
#include "imaging/files/Picture24.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>
#include <dirent.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vz {

// Owned by plugins_; its function pointers come from Handle and are usable only until the
// destructor closes it.
struct TImagePlugins::TPlugin {
    void* Handle = nullptr;
    TLibLoadImage LoadImage = nullptr;
    TLibSaveImage SaveImage = nullptr;
    TLibFreeImage FreeImage = nullptr;
    TLibGetIccProfile GetIccProfile = nullptr; // optional
    // Upper-cased copies for matching; the Text fields keep the plug-in's own text for dialogs.
    std::string LoadFilter, SaveFilter;        // upper case
    std::string LoadFilterText, SaveFilterText;

    ~TPlugin() {
        if (Handle) ::dlclose(Handle);
    }
};

namespace {

std::string Upper(std::string s) {
    for (char& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string BareExtension(const std::string& extension) {
    return Upper(!extension.empty() && extension[0] == '.' ? extension.substr(1) : extension);
}

std::string FilterText(void* handle, const char* name) {
    auto get = reinterpret_cast<TLibGetFilter>(::dlsym(handle, name));
    const char* text = get ? get() : nullptr;
    return text ? std::string(text) : std::string();
}

std::unique_ptr<TImagePlugins::TPlugin> OpenPlugin(const std::string& path) {
    auto plugin = std::make_unique<TImagePlugins::TPlugin>();
    // RTLD_NOW resolves every symbol at open, so a library with unresolved dependencies fails here
    // rather than at its first call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
    plugin->Handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!plugin->Handle) return nullptr;
    plugin->LoadImage = reinterpret_cast<TLibLoadImage>(::dlsym(plugin->Handle, "LibLoadImage"));
    plugin->SaveImage = reinterpret_cast<TLibSaveImage>(::dlsym(plugin->Handle, "LibSaveImage"));
    plugin->FreeImage = reinterpret_cast<TLibFreeImage>(::dlsym(plugin->Handle, "LibFreeImage"));
    // A plug-in needs a free function and a load or save function; returning null destroys the
    // TPlugin, which closes the library.
    if (!(plugin->LoadImage || plugin->SaveImage) || !plugin->FreeImage) return nullptr;
    plugin->GetIccProfile =
        reinterpret_cast<TLibGetIccProfile>(::dlsym(plugin->Handle, "LibGetIccProfile"));
    plugin->LoadFilterText = FilterText(plugin->Handle, "LibGetLoadFilter");
    plugin->LoadFilter = Upper(plugin->LoadFilterText);
    plugin->SaveFilterText = FilterText(plugin->Handle, "LibGetSaveFilter");
    plugin->SaveFilter = Upper(plugin->SaveFilterText);
    return plugin;
}

[[noreturn]] void FailLoad(std::int32_t code) {
    switch (code) {
    case 2:
        throw EImageError("Unable to open file");
    case 3:
        throw EImageError("Error in bitmap data");
    case 4:
        throw EImageError("Unsupported pixel format");
    case 5:
        throw EImageError("Unable to close file");
    case kPluginTooLarge:
        throw EImageError("Image too large");
    default:
        throw EImageError("Error in bitmap data: " + std::to_string(code));
    }
}

[[noreturn]] void FailSave(std::int32_t code) {
    // Codes 2 to 6 share the load messages; any other code, 1 included, is reported by number.
    if (code >= 2 && code <= kPluginTooLarge) FailLoad(code);
    throw EImageError("Error writing image file: " + std::to_string(code));
}

// Calls the plug-in's free function when the loaded record is no longer needed.
struct TFreeGuard {
    TLibFreeImage Free;
    TImageContainer* Image;
    // Created only after a successful load, it runs on every way out of Load from then on,
    // including a throw from PictureFromContainer.
    ~TFreeGuard() { Free(Image); }
};

// The checked profile the plug-in hands over for the record it loaded; empty when it
// has none, cannot tell, or hands over something no profile can be.
std::vector<std::uint8_t> ProfileOf(const TImagePlugins::TPlugin& plugin,
                                    const TImageContainer& image) {
    const std::uint8_t* bytes = nullptr;
    std::int32_t size = 0;
    if (!plugin.GetIccProfile || plugin.GetIccProfile(&image, &bytes, &size) != 0 || !bytes ||
        size <= 0)
        return {};
    // The bytes belong to the plug-in until LibFreeImage, so the profile is copied out while they
    // are still valid.
    return CheckedIccProfile({bytes, std::size_t(size)});
}

} // namespace

TPicture PictureFromContainer(const TImageContainer& image) {
    const int layout = image.PixelFormat & 0x0F;
    const bool planar = (image.PixelFormat & 0xF0) == kPluginPlanar;
    // Zero or negative sides and a missing pixel pointer are refused before any size arithmetic.
    if (image.Width < 1 || image.Height < 1 || image.Width > kMaxImageSide ||
        image.Height > kMaxImageSide || !image.Pixels)
        throw EImageError("Error in bitmap data");
    CheckImageSize(image.Width, image.Height);
    const bool grey = image.PixelFormat == kPluginGrey8;
    // The high nibble may only be 0, the planar mark, or part of the grey code 33.
    if (!grey && (image.PixelFormat & 0xF0) != 0 && !planar)
        throw EImageError("Unsupported bitmap format");
    if (layout < 1 || layout > kPluginBgra32) throw EImageError("Unsupported bitmap format");
    if (planar && layout == 4)
        throw EImageError("The image contains 4 color planes, only 3 were loaded");
    if (planar && layout != 3) throw EImageError("Unsupported pixel format");
    static constexpr int kSampleBytes[6] = {0, 1, 2, 3, 4, 4};
    // Planar rows hold one byte per pixel in each plane, and packed rows hold one sample per
    // pixel: layout 4 with width 100 needs at least 400 bytes a line.
    const long long rowBytes = planar ? image.Width : (long long)image.Width * kSampleBytes[layout];
    if (image.BytesPerLine < rowBytes) throw EImageError("Error in bitmap data");

    const auto* pixels = static_cast<const std::uint8_t*>(image.Pixels);
    const std::size_t stride = std::size_t(image.BytesPerLine);
    const std::size_t planeSize = stride * std::size_t(image.Height);
    TPicture picture;
    if (layout == 1 || layout == 2) {
        picture.SetSize(TPixelFormat::Bit8, image.Width, image.Height);
        for (int i = 0; i < 256; ++i) {
            // Grey records and records without a palette get a grey ramp, entry i being (i, i, i);
            // palette bytes run red, green, blue.
            const std::uint8_t* c = image.Palette && !grey ? image.Palette + 3 * i : nullptr;
            picture.Palette.push_back(c ? Color32(c[0], c[1], c[2]) : Color32(i, i, i));
        }
        for (int y = 0; y < image.Height; ++y) {
            const std::uint8_t* s = pixels + stride * y;
            std::uint8_t* d = picture.ScanLine(y);
            for (int x = 0; x < image.Width; ++x)
                d[x] = layout == 1 ? s[x] : s[2 * x + 1];
        }
        return picture;
    }
    if (layout == kPluginBgra32) {
        picture.SetSize(TPixelFormat::Bit32, image.Width, image.Height);
        for (int y = 0; y < image.Height; ++y)
            std::memcpy(picture.ScanLine(y), pixels + stride * y, std::size_t(image.Width) * 4);
        return picture;
    }
    picture.SetSize(TPixelFormat::Bit24, image.Width, image.Height);
    for (int y = 0; y < image.Height; ++y) {
        std::uint8_t* d = picture.ScanLine(y);
        for (int x = 0; x < image.Width; ++x, d += 3) {
            if (planar) {
                // Plane c lands in byte c of the 24-bit pixel; the planes lie planeSize bytes
                // apart.
                for (int c = 0; c < 3; ++c)
                    d[c] = pixels[planeSize * c + stride * y + x];
            } else {
                // Stepping by layout bytes while copying only 3 drops the fourth byte of layout 4.
                std::memcpy(d, pixels + stride * y + std::size_t(x) * layout, 3);
            }
        }
    }
    return picture;
}

TImagePlugins::TImagePlugins(const std::string& folder) {
    // An empty folder name, or a folder that cannot be opened, leaves the list empty.
    if (folder.empty()) return;
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        // Requiring more than three characters excludes a file named just ".so".
        if (name.size() > 3 && name.compare(name.size() - 3, 3, ".so") == 0) names.push_back(name);
    }
    ::closedir(dir);
    // Sorting fixes the order, and with it which plug-in Find picks when several claim one
    // extension.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string path = folder + "/" + name;
        struct stat info {};
        // stat follows links; only regular files are opened.
        if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) continue;
        if (auto plugin = OpenPlugin(path)) plugins_.push_back(std::move(plugin));
    }
}

TImagePlugins::~TImagePlugins() = default;

TImagePlugins& TImagePlugins::ProgramPlugins() {
    static TImagePlugins plugins(ProgramFolder());
    return plugins;
}

const TImagePlugins::TPlugin* TImagePlugins::Find(const std::string& extension, bool save) const {
    // Searched as a substring of the upper-cased filter: ".jpg" and "jpg" both look for "*.JPG".
    const std::string pattern = "*." + BareExtension(extension);
    for (const auto& plugin : plugins_) {
        if (save && plugin->SaveImage && plugin->SaveFilter.find(pattern) != std::string::npos)
            return plugin.get();
        if (!save && plugin->LoadImage && plugin->LoadFilter.find(pattern) != std::string::npos)
            return plugin.get();
    }
    return nullptr;
}

bool TImagePlugins::CanLoad(const std::string& extension) const {
    return Find(extension, false) != nullptr;
}
bool TImagePlugins::CanSave(const std::string& extension) const {
    return Find(extension, true) != nullptr;
}

std::vector<std::string> TImagePlugins::LoadExtensions() const {
    std::vector<std::string> out;
    for (const auto& plugin : plugins_) {
        const std::string& text = plugin->LoadFilterText;
        // Example: "Images|*.jpg;*.JPEG" yields "jpg" and "jpeg"; each extension is lowercased and
        // listed once, in the order first seen.
        for (std::size_t at = text.find("*."); at != std::string::npos;
             at = text.find("*.", at + 2)) {
            std::size_t end = at + 2;
            while (end < text.size() &&
                   (std::isalnum(static_cast<unsigned char>(text[end])) || text[end] == '_'))
                ++end;
            std::string ext = text.substr(at + 2, end - at - 2);
            for (char& c : ext)
                c = char(std::tolower(static_cast<unsigned char>(c)));
            if (!ext.empty() && std::find(out.begin(), out.end(), ext) == out.end())
                out.push_back(ext);
        }
    }
    return out;
}

std::vector<std::string> TImagePlugins::LoadFilters() const {
    std::vector<std::string> out;
    for (const auto& plugin : plugins_)
        if (plugin->LoadImage) out.push_back(plugin->LoadFilterText);
    return out;
}

std::vector<std::string> TImagePlugins::SaveFilters() const {
    std::vector<std::string> out;
    for (const auto& plugin : plugins_)
        if (plugin->SaveImage) out.push_back(plugin->SaveFilterText);
    return out;
}

void TImagePlugins::Load(const std::string& fileName, const std::string& extension,
                         TPicture& picture, const std::string& loadOptions) const {
    // Checked before opening, so an unknown extension never touches the file.
    if (!Find(extension, false)) throw EUnsupportedFormatError();
    std::unique_ptr<TRegularFile> file;
    try {
        file = std::make_unique<TRegularFile>(fileName);
    } catch (const ENotRegularFileError& e) {
        throw EImageError(e.what());
    } catch (const EFileError&) {
        // Other file errors are reported as a plug-in's code 2 would be.
        FailLoad(2); // what a plug-in says of a file it cannot open
    }
    Load(*file, extension, picture, loadOptions);
}

void TImagePlugins::Load(const TRegularFile& file, const std::string& extension, TPicture& picture,
                         const std::string& loadOptions) const {
    const TPlugin* plugin = Find(extension, false);
    if (!plugin) throw EUnsupportedFormatError();
    // The extension is cut to 260 characters before it is passed on.
    const std::string ext = BareExtension(extension).substr(0, 260);
    // The plug-in opens the file again by its name (its interface takes a name, and a
    // plug-in may go by it); it is only called once the name was a regular file.
    TImageContainer image{};
    // loadOptions outlives the call, so the pointer stays valid; without options the zeroed record
    // passes null.
    if (!loadOptions.empty()) image.Options = loadOptions.c_str();
    const std::int32_t result = plugin->LoadImage(file.Name().c_str(), ext.c_str(), &image);
    if (result != 0) FailLoad(result);
    // A failed load throws before this point and leaves no record to free.
    TFreeGuard guard{plugin->FreeImage, &image};
    picture = PictureFromContainer(image);
    // ProfileOf runs before the guard frees the record, while the plug-in's profile bytes are
    // still valid.
    picture.IccProfile = ProfileOf(*plugin, image);
}

void TImagePlugins::Save(const std::string& fileName, const std::string& extension,
                         const TPicture& picture, const std::string& options) const {
    const TPlugin* plugin = Find(extension, true);
    if (!plugin) throw EUnsupportedFormatError();
    RefuseEmptyPicture(picture);
    const bool indexed = picture.PixelFormat == TPixelFormat::Bit8;
    // Through Save, plug-ins receive only 8-bit indexed or 24-bit pictures.
    if ((!indexed && picture.PixelFormat != TPixelFormat::Bit24) || picture.Empty())
        throw EImageError("Unsupported pixel format");
    std::vector<std::uint8_t> palette;
    if (indexed) {
        for (int i = 0; i < 256; ++i) {
            // Entries beyond the picture's palette are written as zero bytes; the 256 entries make
            // 768 bytes of red, green and blue.
            const TColor32 c = i < int(picture.Palette.size()) ? picture.Palette[i] : 0;
            palette.insert(palette.end(), {std::uint8_t(RedOf(c)), std::uint8_t(GreenOf(c)),
                                           std::uint8_t(BlueOf(c))});
        }
    }
    // The record points at the picture's own rows with their stride; the pixels are not copied.
    TImageContainer image{picture.Width,
                          picture.Height,
                          std::int32_t(picture.Stride()),
                          indexed ? 1 : 3,
                          const_cast<std::uint8_t*>(picture.Data.data()),
                          indexed ? palette.data() : nullptr,
                          options.c_str()};
    const std::string ext = BareExtension(extension).substr(0, 260);
    // The plug-in writes to the temporary name that WriteThroughTempFile hands it, not to
    // fileName.
    WriteThroughTempFile(fileName, [&](const std::string& tempName) {
        const std::int32_t result = plugin->SaveImage(tempName.c_str(), ext.c_str(), &image);
        if (result != 0) FailSave(result);
    });
}

void TImagePlugins::SaveKeepingAlpha(const std::string& fileName, const std::string& extension,
                                     const TPicture& picture, const std::string& options) const {
    if (picture.PixelFormat != TPixelFormat::Bit32) {
        // Other pixel formats are converted by Picture24Of and saved without alpha.
        Save(fileName, extension, Picture24Of(picture), options);
        return;
    }
    const TPlugin* plugin = Find(extension, true);
    if (!plugin) throw EUnsupportedFormatError();
    if (picture.Empty()) throw EImageError("Unsupported pixel format");
    TImageContainer image{picture.Width,
                          picture.Height,
                          std::int32_t(picture.Stride()),
                          kPluginBgra32,
                          const_cast<std::uint8_t*>(picture.Data.data()),
                          nullptr,
                          options.c_str()};
    const std::string ext = BareExtension(extension).substr(0, 260);
    // A plug-in that declines the 32-bit record leaves the file untouched and
    // is asked again with 24 bits.
    struct TDeclined {};
    try {
        WriteThroughTempFile(fileName, [&](const std::string& tempName) {
            const std::int32_t result = plugin->SaveImage(tempName.c_str(), ext.c_str(), &image);
            // A local exception type carries the decline out of the callback, so it cannot be
            // mistaken for any other error.
            if (result == 4) throw TDeclined{};
            if (result != 0) FailSave(result);
        });
    } catch (const TDeclined&) {
        Save(fileName, extension, Picture24Of(picture), options);
    }
}

std::string ProgramFolder() {
    // readlink writes no NUL, so only its n bytes are used; the last byte of the buffer stays
    // spare.
    std::vector<char> buffer(PATH_MAX + 1);
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    // Never a guess such as the current folder: a library placed there would run.
    if (n <= 0 || buffer[0] != '/') return std::string();
    const std::string path(buffer.data(), std::size_t(n));
    // "/usr/bin/viewer" gives "/usr/bin"; a program at the root, "/viewer", gives "/", because at
    // least one character is kept.
    return path.substr(0, std::max<std::size_t>(path.rfind('/'), 1));
}

} // namespace vz
