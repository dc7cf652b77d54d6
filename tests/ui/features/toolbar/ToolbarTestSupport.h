#pragma once

#include "features/toolbar/ToolbarButtonTable.h"
#include "settings/SettingsTable.h"

#include <QString>
#include <QStringList>

namespace vz::test {

// The settings key of the layout.
inline const QString kToolbar = QString::fromLatin1(kToolbarKey);

// Names of the button table's entries [from, to), in table order.
inline QStringList Defaults(int from, int to) {
    QStringList names;
    for (int k = from; k < to; ++k)
        names << QString::fromLatin1(kToolbarButtons[k].Name);
    return names;
}

} // namespace vz::test
