/*
 * Builds the mail command and the default launcher: MailAttachments chooses the files,
 * MailArguments makes one "--attach" and absolute-path pair per file, and SendMail passes these
 * with MailProgram to whichever launcher it is given.
 */
#include "platform/shell/ShellCommands.h"

#include <QFileInfo>
#include <QProcess>

namespace vz {

TLauncher DetachedLauncher() {
    return [](const QString& program, const QStringList& arguments) {
        return QProcess::startDetached(program, arguments);
    };
}

QStringList MailAttachments(const QString& currentFile, const QStringList& selected) {
    // For example, one selected item with current file "a.jpg" gives {"a.jpg"}. If the current
    // file name is empty, removeAll leaves an empty list.
    QStringList files = selected.size() < 2 ? QStringList{currentFile} : selected;
    files.removeAll(QString());
    return files;
}

QString MailProgram() {
    return QStringLiteral("xdg-email");
}

QStringList MailArguments(const QStringList& files) {
    QStringList arguments;
    for (const QString& file : files)
        arguments << QStringLiteral("--attach") << QFileInfo(file).absoluteFilePath();
    return arguments;
}

bool SendMail(const QStringList& files, const TLauncher& launch) {
    return launch(MailProgram(), MailArguments(files));
}

} // namespace vz
