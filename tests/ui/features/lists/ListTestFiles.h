#pragma once

// Pictures and other files the list dialog tests pick, and small helpers to drive
// the dialogs' sub-dialogs.

#include "base/ListFile.h"
#include "features/lists/StripedListBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QImage>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QtTest>

namespace vz::test {

inline QString WriteImage(const QString& path, QRgb colour, int w = 24, int h = 16) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

inline QString WriteBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) file.write(bytes);
    return path;
}

inline QByteArray ReadBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Picks `names` of `folder` in an open dialog and confirms it.
inline void PickFiles(QFileDialog* dialog, const QString& folder, const QStringList& names) {
    dialog->setDirectory(folder);
    QString typed = names.value(0);
    if (names.size() > 1) {
        typed.clear();
        for (const QString& name : names)
            typed += QLatin1Char('"') + name + QStringLiteral("\" ");
    }
    // Typed into the name field, as the user does (selectFile leaves a focused field).
    auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    QVERIFY(field);
    field->setText(typed.trimmed());
    static_cast<QDialog*>(dialog)->accept(); // the file dialog checks the typed names
}

inline void Answer(QInputDialog* box, const QString& text) {
    box->setTextValue(text);
    box->accept();
}

// The keys and values of a list, in order, as "key=value".
inline QStringList Entries(const TListFile& list) {
    QStringList entries;
    for (const TListFileEntry& item : list.Items())
        entries << QString::fromStdString(item.key + "=" + item.value);
    return entries;
}

inline void ClickLine(TStripedListBox* list, int line) {
    const QRect rect = list->visualItemRect(list->item(line));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
}

} // namespace vz::test
