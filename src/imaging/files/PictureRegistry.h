#pragma once

#include "imaging/core/Picture.h"

#include <functional>
#include <map>
#include <string>

namespace vz {

class TImagePlugins;

using TPictureReader = std::function<void(const std::string& fileName, TPicture& picture)>;

// The picture registry: lower-case extension to reader (TReadKind::PictureRegistry
// and the bitmap, icon, metafile, JPEG and TIFF rows), filled in a fixed order where a
// later registration of an extension replaces the earlier one; the load
// extensions of the image plug-ins come last.
class TPictureRegistry {
public:
    // The program's rows, then the plug-ins' load extensions.
    explicit TPictureRegistry(const TImagePlugins& plugins);

    void Register(const std::string& lowerExtension, TPictureReader reader);
    // Reader of an extension (any case, with or without its "."), null when none.
    const TPictureReader* Find(const std::string& extension) const;

    // The registry of the program (the program folder's plug-ins), made on first use.
    static const TPictureRegistry& Program();

private:
    std::map<std::string, TPictureReader> readers_;
};

// TReadKind::PictureRegistry: the reader registered for the file's extension;
// EUnsupportedFormatError when there is none.
void ReadPictureRegistry(const std::string& fileName, TPicture& picture);

} // namespace vz
