/*
 * Adapts the std::string-based atomic file helpers to Qt strings, converting paths with
 * QFile::encodeName and back with decodeName so they match the names the file system uses.
 */
#include "platform/AtomicFile.h"

#include "base/AtomicFile.h"

#include <QFile>

#include <cstdint>
#include <span>

namespace vz {

void WriteFileAtomically(const QString& path, const QByteArray& data) {
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.constData());
    ReplaceFileContents(QFile::encodeName(path).toStdString(),
                        std::span(bytes, std::size_t(data.size())));
}

QString AtomicTempPrefix(const QString& path) {
    const std::string prefix = TAtomicFile::TempPrefix(QFile::encodeName(path).toStdString());
    return QFile::decodeName(QByteArray::fromStdString(prefix));
}

} // namespace vz
