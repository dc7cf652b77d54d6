#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace vz {

// Starts a program with its arguments, never through a shell; false when it could
// not be started. Replaceable so the commands can be checked without starting
// anything.
using TLauncher = std::function<bool(const QString& program, const QStringList& arguments)>;

// QProcess::startDetached: the program runs on after this one ends.
TLauncher DetachedLauncher();

// The files a mail carries: the current file when fewer than two album items are
// selected, otherwise every selected item. Empty names are left out.
QStringList MailAttachments(const QString& currentFile, const QStringList& selected);

// The mail client's command: "xdg-email" and "--attach" before each file's absolute
// path (so no file name can pass for an option). The client opens its own compose
// window; no subject, body or recipient is filled in.
QString MailProgram();
QStringList MailArguments(const QStringList& files);

// Hands the files to the mail client; false when it could not be started.
bool SendMail(const QStringList& files, const TLauncher& launch);

} // namespace vz
