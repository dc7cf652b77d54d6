#pragma once

#include "base/RegularFile.h"
#include "imaging/core/Picture.h"
#include "imaging/files/ImagePluginAbi.h"

#include <memory>
#include <string>
#include <vector>

namespace vz {

// The image plug-ins of one folder: every "*.so" file in it (in name order) that
// exports a load or save function and the free function is kept; others are
// unloaded and forgotten, silently. A plug-in serves an extension when its
// upper-cased load (or save) filter contains "*." plus the extension; the first
// plug-in found wins. An empty folder name loads none.
class TImagePlugins {
public:
    explicit TImagePlugins(const std::string& folder);
    ~TImagePlugins();
    TImagePlugins(const TImagePlugins&) = delete;
    TImagePlugins& operator=(const TImagePlugins&) = delete;

    // The plug-ins of the program folder, loaded on first use.
    static TImagePlugins& ProgramPlugins();

    // `extension` upper or lower case, with or without its ".".
    bool CanLoad(const std::string& extension) const;
    bool CanSave(const std::string& extension) const;
    // Lower-case extensions named as "*.ext" in the load filters, in order.
    std::vector<std::string> LoadExtensions() const;
    // The dialog filter texts as the plug-ins give them, in order; save filters
    // only of plug-ins that can save.
    std::vector<std::string> LoadFilters() const;
    std::vector<std::string> SaveFilters() const;

    // Loads through the plug-in of the extension into a 24-bit, 8-bit or 32-bit
    // picture (32-bit with alpha only from kPluginBgra32 records). EUnsupportedFormatError without
    // such a plug-in; EImageError with the plug-in interface's messages when it fails or hands back
    // nonsense. Only a regular file is handed to a plug-in ("Not a regular file" otherwise).
    // `loadOptions` goes to the plug-in in the load record (see ImagePluginAbi.h).
    void Load(const std::string& fileName, const std::string& extension, TPicture& picture,
              const std::string& loadOptions = {}) const;
    // The same for a file the caller opened (and checked) already.
    void Load(const TRegularFile& file, const std::string& extension, TPicture& picture,
              const std::string& loadOptions = {}) const;
    // Saves a 24-bit or 8-bit picture (other depths: "Unsupported pixel format")
    // with the options text; the file is replaced only when the plug-in succeeds.
    void Save(const std::string& fileName, const std::string& extension, const TPicture& picture,
              const std::string& options) const;
    // Saves any picture: a 32-bit one is handed over with its alpha (pixel format
    // kPluginBgra32), and again as 24-bit when the plug-in declines that format;
    // other depths go as 24-bit.
    void SaveKeepingAlpha(const std::string& fileName, const std::string& extension,
                          const TPicture& picture, const std::string& options) const;

    struct TPlugin;

private:
    const TPlugin* Find(const std::string& extension, bool save) const;

    std::vector<std::unique_ptr<TPlugin>> plugins_;
};

// The folder of the running program (where plug-ins and shipped files live); empty
// when the system does not tell it.
std::string ProgramFolder();

// The picture a plug-in handed over; EImageError for a record that makes no sense.
TPicture PictureFromContainer(const TImageContainer& image);

} // namespace vz
