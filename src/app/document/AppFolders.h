#pragma once

#include <QString>

namespace vz {

// File name of the picture shown on the very first start; installed in the program
// folder and copied into the user's pictures folder.
inline constexpr char DefaultImageName[] = "Vistello Zavo.ada";

// The special folders of the program. Every folder it returns ends with "/".
//
// The program folder is read-only: what the program writes lives in the data folder
// ($XDG_DATA_HOME/VistelloZavo/). Creating the object makes sure the frames folder
// exists there; when it had to be created, the frames shipped in the program
// folder's "frames/" are copied into it.
class TAppFolders {
public:
    // Empty `dataFolder` means the default data folder.
    explicit TAppFolders(const QString& programFolder, const QString& dataFolder = QString());

    QString ProgramFolder() const { return programFolder_; }
    QString DataFolder() const { return dataFolder_; }
    QString FramesFolder() const { return dataFolder_ + QStringLiteral("frames/"); }

    // The user's documents folder.
    static QString MyDocuments();
    // The user's pictures folder: the "My Pictures" value of the Shell Folders key;
    // when it is empty or missing, the desktop's pictures folder is created and
    // stored there.
    static QString MyPictures();
    // True when `path` is a folder that can be entered.
    static bool FolderExists(const QString& path);

    // The default image in the pictures folder; copied there from the program
    // folder when it is missing (the program folder keeps its copy).
    QString DefaultImage() const;

private:
    void EnsureFramesFolder() const;

    QString programFolder_;
    QString dataFolder_;
};

// `path` with a trailing "/" added when missing (an empty path stays empty).
QString WithTrailingSlash(const QString& path);

} // namespace vz
