/*
 * Tests the lookup of the desktop entries that can open given MIME types, run against a temporary
 * tree of data and config folders instead of the real system. TPlaces builds a TApplicationPlaces
 * that points into a QTemporaryDir and writes .desktop and mimeapps.list files into it. Ids runs
 * ApplicationsForTypes and keeps only the entry IDs, in the order returned. The tests cover name
 * order and subfolder IDs, which entries are dropped, user entries hiding system ones,
 * mimeapps.list defaults, additions and removals, parent MIME types, and how FromEnvironment reads
 * the XDG variables.
 */
#include "platform/shell/MimeApplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vz;

namespace {

// Two data folders (a user's and a system's) and one configuration folder.
class TPlaces {
public:
    TPlaces() {
        // User data is listed before system data, so a user file with the same ID takes
        // precedence.
        places.DataFolders = {root.filePath("user-data"), root.filePath("system-data")};
        places.ConfigFolders = {root.filePath("config")};
        // With this desktop name, config/testdesk-mimeapps.list is read as a desktop-specific
        // list.
        places.Desktops = {"testdesk"};
        places.Locale = "C";
    }

    // Creates missing parent folders first. A failed open ends only this helper, because
    // ASSERT_TRUE returns from the void function; the test still records the failure.
    void Write(const QString& relative, const QByteArray& text) {
        const QString path = root.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }
    void App(const QString& folder, const QString& name, const QByteArray& mimeTypes,
             const QByteArray& extra = {}) {
        // Name and Exec use the file name before its first dot, so zeta.desktop gives Name=zeta
        // and Exec=zeta %f. The extra lines are appended after MimeType, so a key repeated there
        // comes later in the group.
        Write(folder + "/applications/" + name,
              "[Desktop Entry]\nType=Application\nName=" + name.section('.', 0, 0).toUtf8() +
                  "\nExec=" + name.section('.', 0, 0).toUtf8() + " %f\nMimeType=" + mimeTypes +
                  "\n" + extra);
    }

    QStringList Ids(const QStringList& types) const {
        QStringList ids;
        for (const TApplicationEntry& entry : ApplicationsForTypes(types, places))
            ids << entry.Id;
        return ids;
    }

    // The temporary tree and everything written into it are removed when the TPlaces goes out of
    // scope.
    QTemporaryDir root;
    TApplicationPlaces places;
};

} // namespace

TEST(MimeApplicationsTest, EntriesForTheTypeAreListedByName) {
    TPlaces p;
    p.App("system-data", "zeta.desktop", "image/png;");
    p.App("user-data", "alpha.desktop", "image/jpeg;image/png;");
    p.App("system-data", "textonly.desktop", "text/plain;");
    p.App("system-data", "kde/beta.desktop", "image/png;"); // ID from the subfolder
    // Entries are sorted by name regardless of folder, so alpha from user data comes before the
    // system entries, and kde/beta.desktop becomes kde-beta.desktop.
    EXPECT_EQ(p.Ids({"image/png"}),
              (QStringList{"alpha.desktop", "kde-beta.desktop", "zeta.desktop"}));
    // No entry lists image/gif, so the result is empty with no fallback entry.
    EXPECT_EQ(p.Ids({"image/gif"}), QStringList{});
}

TEST(MimeApplicationsTest, UnusableEntriesAreLeftOut) {
    TPlaces p;
    p.App("system-data", "good.desktop", "image/png;");
    p.App("system-data", "hidden.desktop", "image/png;", "Hidden=true\n");
    p.App("system-data", "terminal.desktop", "image/png;", "Terminal=true\n");
    p.App("system-data", "link.desktop", "image/png;", "Type=Link\n"); // a later Type wins
    p.App("system-data", "missing.desktop", "image/png;", "TryExec=/nonexistent/program\n");
    p.App("system-data", "badcode.desktop", "image/png;", "Exec=prog %z\n");
    p.App("system-data", "noexec.desktop", "image/png;", "Exec=\n");
    p.Write("system-data/applications/broken.desktop", "no group here\n");
    p.App("system-data", "nodisplay.desktop", "image/png;", "NoDisplay=true\n");
    // Only good and nodisplay remain, so NoDisplay does not exclude an entry. Hidden, Terminal, a
    // non-Application Type, a missing TryExec program, an unknown field code such as %z, an empty
    // Exec and a file with no group each do.
    EXPECT_EQ(p.Ids({"image/png"}), (QStringList{"good.desktop", "nodisplay.desktop"}));
}

TEST(MimeApplicationsTest, TheUsersEntryHidesTheSystemsOfTheSameId) {
    TPlaces p;
    p.App("system-data", "viewer.desktop", "image/png;");
    p.App("user-data", "viewer.desktop", "image/png;", "Hidden=true\n");
    p.App("system-data", "editor.desktop", "image/png;");
    p.App("user-data", "editor.desktop", "image/jpeg;");
    // The user's hidden viewer removes the system viewer as well. The user's editor replaces the
    // system one, so editor no longer matches image/png through the system file.
    EXPECT_EQ(p.Ids({"image/png"}), QStringList{});
    EXPECT_EQ(p.Ids({"image/jpeg"}), QStringList{"editor.desktop"});
}

TEST(MimeApplicationsTest, MimeAppsListsPutDefaultsFirstAddAndRemoveAssociations) {
    TPlaces p;
    p.App("system-data", "aaa.desktop", "image/png;");
    p.App("system-data", "bbb.desktop", "image/png;");
    p.App("system-data", "ccc.desktop", "image/png;");
    p.App("system-data", "extra.desktop", "text/plain;");
    p.App("system-data", "dropped.desktop", "image/png;");
    p.Write("config/testdesk-mimeapps.list", "[Default Applications]\nimage/png=ccc.desktop;\n");
    p.Write("config/mimeapps.list",
            "[Default Applications]\nimage/png=notinstalled.desktop;bbb.desktop\n"
            "[Added Associations]\nimage/png=extra.desktop;\n"
            "[Removed Associations]\nimage/png=dropped.desktop;\n");
    // A removal in a less important list does not undo the user's addition.
    p.Write("system-data/applications/mimeapps.list",
            "[Removed Associations]\nimage/png=extra.desktop;aaa.desktop\n");
    // ccc comes first because the desktop-specific list outranks mimeapps.list. notinstalled is
    // skipped and bbb follows as the next default. extra is added by the user's list, and dropped
    // is removed by it. aaa is still removed by the system list.
    EXPECT_EQ(p.Ids({"image/png"}), (QStringList{"ccc.desktop", "bbb.desktop", "extra.desktop"}));
}

TEST(MimeApplicationsTest, ParentTypesCountAfterTheFilesOwnType) {
    TPlaces p;
    p.App("system-data", "xmleditor.desktop", "application/xml;");
    p.App("system-data", "svgviewer.desktop", "image/svg+xml;");
    const QStringList types = MimeTypesOfFile("/x/drawing.svg");
    ASSERT_EQ(types.first(), "image/svg+xml");
    EXPECT_TRUE(types.contains("application/xml"));
    EXPECT_FALSE(types.contains("application/octet-stream"));
    // The svg viewer matches the file's own type and comes before the xml editor, which matches
    // only through a parent type.
    EXPECT_EQ(p.Ids(types), (QStringList{"svgviewer.desktop", "xmleditor.desktop"}));
    // A name with no extension falls back to application/octet-stream as its first type.
    EXPECT_EQ(MimeTypesOfFile("/x/no-extension-at-all").first(), "application/octet-stream");
}

TEST(MimeApplicationsTest, EnvironmentGivesTheXdgFoldersInOrder) {
    const char* names[] = {"XDG_DATA_HOME", "XDG_DATA_DIRS", "XDG_CONFIG_HOME", "XDG_CONFIG_DIRS",
                           "XDG_CURRENT_DESKTOP"};
    // The five variables are restored from these saved values at the end, so later tests see the
    // values they had before.
    QList<QByteArray> saved;
    for (const char* name : names)
        saved << qgetenv(name);
    qputenv("XDG_DATA_HOME", "/home/u/data");
    // The relative entry is dropped and the trailing slash is trimmed, which gives /one and /two.
    qputenv("XDG_DATA_DIRS", "/one:relative/ignored:/two/");
    // An empty XDG_CONFIG_HOME falls back to .config under the home folder.
    qputenv("XDG_CONFIG_HOME", "");
    qputenv("XDG_CONFIG_DIRS", "/etc/cfg");
    // Split on colons and lowercased, so GNOME becomes gnome.
    qputenv("XDG_CURRENT_DESKTOP", "ubuntu:GNOME");
    const TApplicationPlaces places = TApplicationPlaces::FromEnvironment();
    EXPECT_EQ(places.DataFolders, (QStringList{"/home/u/data", "/one", "/two"}));
    EXPECT_EQ(places.ConfigFolders, (QStringList{QDir::homePath() + "/.config", "/etc/cfg"}));
    EXPECT_EQ(places.Desktops, (QStringList{"ubuntu", "gnome"}));
    for (int i = 0; i < saved.size(); ++i)
        qputenv(names[i], saved[i]);
}
