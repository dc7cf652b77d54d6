#pragma once

#include <string>
#include <vector>

namespace vz {

class TImagePlugins;

// The list of file extensions the program offers to open from the desktop,
// "Extensions.inf" in the program folder. It is made at build time from the format
// table, so it names exactly the extensions the program reads.
inline constexpr char kExtensionsFileName[] = "Extensions.inf";

// The extensions the program reads, lower case without the ".": the format table's
// in its order, then those the image plug-ins add (of the program folder, or the
// given ones).
std::vector<std::string> ReadableExtensions();
std::vector<std::string> ReadableExtensions(const TImagePlugins& plugins);

// The file's text: one extension per line, each line ended by CR LF.
std::string ExtensionsFileText(const std::vector<std::string>& extensions);

// The extensions of a file's text: lines end with CR LF, a lone CR or a lone LF;
// blanks around a line are dropped. Empty lines, and lines with a "\" or a control
// character (they would name another key of the key store), are skipped.
std::vector<std::string> ExtensionsFileLines(const std::string& text);

// The MIME type the desktop gives files of `extension` (without the ".", any case);
// empty when the program does not know the extension.
std::string MimeTypeOfExtension(const std::string& extension);

// The MIME types of the extensions, each once, in the extensions' order.
std::vector<std::string> MimeTypesOf(const std::vector<std::string>& extensions);

} // namespace vz
