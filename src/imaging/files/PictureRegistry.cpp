/*
 * Maps lower-case file extensions to the functions that load them. The constructor registers
 * built-in readers, readers that call ReadWithMagick with a coder name, and finally one reader per
 * extension the plug-ins can load. Program builds that table once, and ReadPictureRegistry looks
 * up a file's extension there and calls its reader.
 */
#include "imaging/files/PictureRegistry.h"

#include "imaging/files/AutodeskCel.h"
#include "imaging/files/BmpFormat.h"
#include "imaging/files/EmfFormat.h"
#include "imaging/files/EpsPreview.h"
#include "imaging/files/FormatTable.h"
#include "imaging/files/ImagePlugins.h"
#include "imaging/files/JpegFormat.h"
#include "imaging/files/MagickBridge.h"
#include "imaging/files/PngFormat.h"
#include "imaging/files/PspFormat.h"
#include "imaging/files/RlaFormat.h"
#include "imaging/files/UnsupportedFormatError.h"

#include <cctype>

namespace vz {

namespace {

std::string Lower(std::string s) {
    // One leading dot is dropped, so ".JPG", "JPG" and "jpg" all find the key "jpg".
    if (!s.empty() && s[0] == '.') s.erase(0, 1);
    for (char& c : s)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

TPictureReader Magick(const char* coder, TMagickDepth depth = TMagickDepth::Stored) {
    // coder points to a string literal, which lasts for the whole program, so capturing the
    // pointer is enough.
    return [coder, depth](const std::string& fileName, TPicture& picture) {
        ReadWithMagick(fileName, coder, picture, depth);
    };
}

} // namespace

TPictureRegistry::TPictureRegistry(const TImagePlugins& plugins) {
    // Icons and metafiles are drawn onto an opaque 24-bit picture.
    const TPictureReader bitmap = ReadBmp;
    Register("bmp", bitmap);
    Register("ico", Magick("ICO", TMagickDepth::WithoutAlpha));
    Register("wmf", Magick("WMF", TMagickDepth::WithoutAlpha));
    Register("emf", ReadEmf);
    for (const char* ext : {"jfif", "jpg", "jpe", "jpeg"})
        Register(ext, ReadJpeg);
    for (const char* ext : {"rle", "dib"})
        Register(ext, bitmap);
    for (const char* ext : {"win", "vst", "vda", "tga", "icb"})
        Register(ext, Magick("TGA"));
    // "fax" is a TIFF variant; TIFF files keep their stored depth here.
    for (const char* ext : {"tiff", "tif", "fax"})
        Register(ext, Magick("TIFF"));
    Register("eps", ReadEpsPreview);
    for (const char* ext : {"pcx", "pcc", "scr"})
        Register(ext, Magick("PCX"));
    for (const char* ext : {"rpf", "rla"})
        Register(ext, ReadRla);
    for (const char* ext : {"sgi", "rgba", "rgb", "bw"})
        Register(ext, Magick("SGI"));
    for (const char* ext : {"psd", "pdd"})
        Register(ext, Magick("PSD"));
    for (const char* ext : {"ppm", "pgm", "pbm"})
        Register(ext, Magick("PNM"));
    for (const char* ext : {"cel", "pic"})
        Register(ext, ReadAutodeskCel);
    Register("pcd", Magick("PCD"));
    Register("cut", Magick("CUT"));
    Register("psp", ReadPsp);
    Register("png", ReadPng);
    // Plug-in extensions are registered last, and Register replaces an existing entry, so a
    // plug-in offering an extension such as "png" takes it over from the built-in reader.
    for (const std::string& ext : plugins.LoadExtensions()) {
        // The lambda holds plugins by reference, so the plug-in set must outlive this registry.
        Register(ext, [&plugins, ext](const std::string& fileName, TPicture& picture) {
            plugins.Load(fileName, ext, picture);
        });
    }
}

void TPictureRegistry::Register(const std::string& lowerExtension, TPictureReader reader) {
    readers_[lowerExtension] = std::move(reader);
}

const TPictureReader* TPictureRegistry::Find(const std::string& extension) const {
    const auto it = readers_.find(Lower(extension));
    return it == readers_.end() ? nullptr : &it->second;
}

const TPictureRegistry& TPictureRegistry::Program() {
    // The registry is built on the first call only; C++ makes the initialization of this local
    // static thread-safe.
    static const TPictureRegistry registry(TImagePlugins::ProgramPlugins());
    return registry;
}

void ReadPictureRegistry(const std::string& fileName, TPicture& picture) {
    const TPictureReader* reader = TPictureRegistry::Program().Find(ExtensionOf(fileName));
    // A file whose extension has no reader raises EUnsupportedFormatError before anything is read.
    if (!reader) throw EUnsupportedFormatError();
    (*reader)(fileName, picture);
}

} // namespace vz
