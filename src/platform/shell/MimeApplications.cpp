/*
 * Finds the applications that can open a file's MIME types, in the order the freedesktop
 * MIME-applications rules give. Places come from the XDG environment variables, and every desktop
 * entry under the data folders is read by ID. The mimeapps.list files, most important first, then
 * supply default applications and added associations. Removals hide the added associations of
 * later lists and any plain registrations. Entries that only declare the type follow, sorted by
 * name, and each usable application appears at most once.
 */
#include "platform/shell/MimeApplications.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>
#include <map>

namespace vz {

namespace {

constexpr qint64 kMaxListBytes = 1 << 20;
const QString kOctetStream = QStringLiteral("application/octet-stream");

QStringList EnvironmentFolders(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    QStringList folders;
    // Empty items and relative folders are dropped: "/a::b:/c/" gives "/a" and "/c". An unset or
    // empty variable uses the fallback.
    for (const QString& folder : (value.isEmpty() ? fallback : value).split(u':'))
        if (QDir::isAbsolutePath(folder)) folders << QDir::cleanPath(folder);
    return folders;
}

QString EnvironmentFolder(const char* variable, const QString& fallback) {
    const QString value = qEnvironmentVariable(variable);
    // An unset or relative value gives the fallback.
    return QDir::isAbsolutePath(value) ? QDir::cleanPath(value) : fallback;
}

// group -> key -> the ";"-separated items of its value.
using TKeyFile = QHash<QString, QHash<QString, QStringList>>;

TKeyFile ReadMimeAppsList(const QString& path) {
    TKeyFile groups;
    QFile file(path);
    // A missing, unreadable or over-1-MiB file reads as having no groups.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxListBytes) return groups;
    QString group;
    for (QString line : QString::fromUtf8(file.read(kMaxListBytes)).split(u'\n')) {
        line = line.trimmed();
        if (line.isEmpty() || line.startsWith(u'#')) continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            group = line.mid(1, line.size() - 2);
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        // Lines before the first group header, and keys with an empty name, are skipped.
        if (equals <= 0 || group.isEmpty()) continue;
        QStringList items;
        for (const QString& item : line.mid(equals + 1).split(u';'))
            if (!item.trimmed().isEmpty()) items << item.trimmed();
        // A key repeated within a group appends its items rather than replacing them.
        groups[group][line.left(equals).trimmed()] += items;
    }
    return groups;
}

// The mimeapps.list files, most important first.
QStringList MimeAppsLists(const TApplicationPlaces& places) {
    QStringList lists;
    const auto addFolder = [&](const QString& folder) {
        for (const QString& desktop : places.Desktops)
            lists << folder + u'/' + desktop + QStringLiteral("-mimeapps.list");
        lists << folder + QStringLiteral("/mimeapps.list");
    };
    for (const QString& folder : places.ConfigFolders)
        addFolder(folder);
    for (const QString& folder : places.DataFolders)
        addFolder(folder + QStringLiteral("/applications"));
    return lists;
}

// Every desktop entry by ID; the first data folder that has an ID wins.
std::map<QString, TApplicationEntry> ReadEntries(const TApplicationPlaces& places) {
    std::map<QString, TApplicationEntry> entries;
    for (const QString& data : places.DataFolders) {
        const QDir applications(data + QStringLiteral("/applications"));
        if (!applications.exists()) continue;
        QDirIterator it(applications.path(), {QStringLiteral("*.desktop")}, QDir::Files,
                        QDirIterator::Subdirectories);
        std::map<QString, QString> found; // sorted, so the outcome does not hang on the file system
        while (it.hasNext()) {
            const QString path = it.next();
            // The ID is the path below applications with '/' turned into '-': kde/viewer.desktop
            // becomes kde-viewer.desktop.
            found.emplace(applications.relativeFilePath(path).replace(u'/', u'-'), path);
        }
        for (const auto& [id, path] : found) {
            // An ID already read from an earlier folder is skipped. An entry that fails to read
            // leaves its ID free for a later folder.
            if (entries.count(id)) continue;
            try {
                entries.emplace(id, ReadApplicationEntry(path, id, places.Locale));
            } catch (const EApplicationEntryError&) {
            }
        }
    }
    return entries;
}

bool ProgramExists(const QString& program) {
    // A path with a slash is checked directly; a bare name is looked up on PATH.
    if (program.contains(u'/')) {
        const QFileInfo info(program);
        return info.isFile() && info.isExecutable();
    }
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool Usable(const TApplicationEntry& entry) {
    if (entry.Type != QLatin1String("Application") || entry.Hidden || entry.Terminal) return false;
    if (!entry.TryExec.isEmpty() && !ProgramExists(entry.TryExec)) return false;
    try {
        // The Exec line is expanded with a dummy file only to see whether it throws. NoDisplay
        // does not make an entry unusable.
        ExpandExec(entry, QStringLiteral("/"));
    } catch (const EApplicationEntryError&) {
        return false;
    }
    return true;
}

bool Registers(const TApplicationEntry& entry, const QStringList& mimeTypes) {
    return std::any_of(mimeTypes.begin(), mimeTypes.end(),
                       [&](const QString& type) { return entry.MimeTypes.contains(type); });
}

} // namespace

TApplicationPlaces TApplicationPlaces::FromEnvironment() {
    TApplicationPlaces places;
    const QString home = QDir::homePath();
    places.DataFolders << EnvironmentFolder("XDG_DATA_HOME",
                                            home + QStringLiteral("/.local/share"));
    places.DataFolders << EnvironmentFolders("XDG_DATA_DIRS",
                                             QStringLiteral("/usr/local/share:/usr/share"));
    places.ConfigFolders << EnvironmentFolder("XDG_CONFIG_HOME", home + QStringLiteral("/.config"));
    places.ConfigFolders << EnvironmentFolders("XDG_CONFIG_DIRS", QStringLiteral("/etc/xdg"));
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':'))
        if (!desktop.isEmpty()) places.Desktops << desktop.toLower();
    places.Locale = QLocale().name();
    return places;
}

QStringList MimeTypesOfFile(const QString& file) {
    // MatchExtension looks at the name only, so the file need not exist and its content is not
    // read.
    const QMimeType type = QMimeDatabase().mimeTypeForFile(file, QMimeDatabase::MatchExtension);
    QStringList types{type.name()};
    types << type.aliases();
    // application/octet-stream is dropped from the ancestors, so applications registering that
    // generic type are not offered for every file. It stays when it is the file's own type.
    for (const QString& parent : type.allAncestors())
        if (parent != kOctetStream) types << parent;
    return types;
}

QList<TApplicationEntry> ApplicationsForTypes(const QStringList& mimeTypes,
                                              const TApplicationPlaces& places) {
    const std::map<QString, TApplicationEntry> entries = ReadEntries(places);
    QList<TApplicationEntry> result;
    QSet<QString> taken;
    const auto take = [&](const QString& id) {
        const auto it = entries.find(id);
        // Duplicates, unknown IDs and unusable entries are passed over, so the first list that
        // names an ID fixes its place.
        if (taken.contains(id) || it == entries.end() || !Usable(it->second)) return;
        taken.insert(id);
        result << it->second;
    };

    QList<TKeyFile> lists;
    for (const QString& path : MimeAppsLists(places))
        lists << ReadMimeAppsList(path);
    // Defaults go first across all lists, with list order outer and type order inner; removals do
    // not affect them.
    for (const TKeyFile& list : lists)
        for (const QString& type : mimeTypes)
            for (const QString& id : list.value(QStringLiteral("Default Applications")).value(type))
                take(id);
    // A removal hides the associations of the less important lists and of the entries.
    QSet<QString> removed;
    for (const TKeyFile& list : lists) {
        for (const QString& type : mimeTypes)
            for (const QString& id : list.value(QStringLiteral("Added Associations")).value(type))
                if (!removed.contains(id)) take(id);
        for (const QString& type : mimeTypes)
            for (const QString& id : list.value(QStringLiteral("Removed Associations")).value(type))
                removed.insert(id);
    }

    QList<TApplicationEntry> others;
    for (const auto& [id, entry] : entries)
        if (!taken.contains(id) && !removed.contains(id) && Registers(entry, mimeTypes) &&
            Usable(entry))
            others << entry;
    // The stable sort keeps ID order among entries with equal names.
    std::stable_sort(others.begin(), others.end(),
                     [](const TApplicationEntry& a, const TApplicationEntry& b) {
                         return a.Name.localeAwareCompare(b.Name) < 0;
                     });
    return result + others;
}

} // namespace vz
