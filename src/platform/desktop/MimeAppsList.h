#pragma once

#include <QString>
#include <QStringList>

namespace vz {

// `text`, the content of a mimeapps.list (empty when there is none), with the
// application `desktopId` made the default of each of `mimeTypes`: it goes first in
// the type's line of [Default Applications] and of [Added Associations] (the
// applications already named there follow it in their order), and leaves the type's
// line of [Removed Associations]. Every other line, group and comment stays as it
// was; a missing line goes at the end of its group, a missing group at the end.
QString WithDefaultApplication(const QString& text, const QString& desktopId,
                               const QStringList& mimeTypes);

// `text` with `desktopId` taken out of the [Default Applications] line of each of
// `mimeTypes`, so the application named after it there is the default again; a line
// left without applications goes. Every other line stays as it was.
QString WithoutDefaultApplication(const QString& text, const QString& desktopId,
                                  const QStringList& mimeTypes);

} // namespace vz
