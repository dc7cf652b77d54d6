#pragma once

#include <QMap>
#include <QString>
#include <QStringList>

namespace vz {

// File name of the program's own MIME definitions in the user's
// $XDG_DATA_HOME/mime/packages/.
inline constexpr char kMimePackageFileName[] = "vistello-zavo.xml";

// MIME type -> the file name patterns ("*.ada") that give a file that type.
using TMimeGlobs = QMap<QString, QStringList>;

// A shared-mime-info package that defines each type by its patterns.
QString MimePackageText(const TMimeGlobs& globs);

// The types and patterns of a package; what it cannot read is left out.
TMimeGlobs MimePackageGlobs(const QString& text);

// `globs` with the patterns of `more` added, each pattern once per type.
TMimeGlobs MergedGlobs(TMimeGlobs globs, const TMimeGlobs& more);

} // namespace vz
