#include "platform/desktop/DesktopIntegration.h"

#include "platform/AtomicFile.h"
#include "platform/FileError.h"
#include "platform/desktop/ProgramEntry.h"
#include "platform/desktop/MimeAppsList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace vz {
namespace {

// A list of default applications is a few kilobytes; anything far larger is not one.
constexpr qint64 kMaxMimeAppsSize = 16 * 1024 * 1024;

QString ReadMimeAppsList(const QString& path) {
    if (!QFileInfo::exists(path)) return {};
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    if (file.size() > kMaxMimeAppsSize)
        throw EFileError(
            QStringLiteral("Cannot read %1: the file is too large").arg(path).toStdString());
    const QByteArray data = file.read(kMaxMimeAppsSize + 1);
    if (file.error() != QFile::NoError)
        throw EFileError(
            QStringLiteral("Cannot read %1: %2").arg(path, file.errorString()).toStdString());
    return QString::fromUtf8(data);
}

void MakeFolderOf(const QString& path) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        throw EFileError(QStringLiteral("Cannot create the folder %1").arg(folder).toStdString());
}

} // namespace

QString UserApplicationsFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/applications/");
}

QString MimeAppsListPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/mimeapps.list");
}

void RegisterDesktopApplication(const QString& program, const QStringList& mimeTypes,
                                const QStringList& defaultTypes) {
    const QString desktopId = QString::fromLatin1(kDesktopFileName);
    const QByteArray entry = DesktopEntryText(program, mimeTypes).toUtf8();
    const QString entryPath = UserApplicationsFolder() + desktopId;
    MakeFolderOf(entryPath);
    WriteFileAtomically(entryPath, entry);

    const QString listPath = MimeAppsListPath();
    const QString list = ReadMimeAppsList(listPath);
    MakeFolderOf(listPath);
    WriteFileAtomically(listPath, WithDefaultApplication(list, desktopId, defaultTypes).toUtf8());
}

} // namespace vz
