// Build step: writes the program folder's "Extensions.inf" and its desktop entry
// "vistello.desktop" from the format table and the image plug-ins in that folder,
// so neither holds a list of its own.
//
// Usage: vz-make-desktop-files FOLDER

#include "features/options/FileTypes.h"
#include "imaging/files/ImagePlugins.h"
#include "platform/desktop/ProgramEntry.h"

#include <QStringList>

#include <fstream>
#include <iostream>

namespace {

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) std::cerr << "Cannot write " << path << "\n";
    return bool(out);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "Usage: vz-make-desktop-files FOLDER\n";
        return 2;
    }
    const std::string folder = std::string(argv[1]) + "/";
    const vz::TImagePlugins plugins(argv[1]);
    const std::vector<std::string> extensions = vz::ReadableExtensions(plugins);
    QStringList types;
    for (const std::string& type : vz::MimeTypesOf(extensions))
        types << QString::fromStdString(type);
    // Installed, the program is found on the search path.
    const QString entry = vz::DesktopEntryText(QStringLiteral("vistello"), types);
    const bool ok =
        WriteFile(folder + vz::kExtensionsFileName, vz::ExtensionsFileText(extensions)) &&
        WriteFile(folder + vz::kDesktopFileName, entry.toStdString());
    return ok ? 0 : 1;
}
