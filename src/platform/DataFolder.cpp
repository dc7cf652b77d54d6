/*
 * Builds the program's data and config folder paths from Qt's generic writable locations.
 */
#include "platform/DataFolder.h"

#include "base/FileError.h"

#include <QDir>
#include <QStandardPaths>

namespace vz {
namespace {

// The trailing slash makes every returned path end in "/", so callers such as
// TKeyStore::DefaultPath append file names directly.
const QString kFolderName = QStringLiteral("VistelloZavo/");

} // namespace

QString DataFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QLatin1Char('/') + kFolderName;
}

QString MakeDataFolder() {
    const QString folder = DataFolderPath();
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
    return folder;
}

QString ConfigFolderPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QLatin1Char('/') + kFolderName;
}

} // namespace vz
