#pragma once

// A main window on its own document, in a home folder of its own (settings, data,
// pictures), over a folder of small pictures written for the test.

#include "app/document/AppFolders.h"
#include "app/document/Document.h"
#include "app/window/MainWindow.h"

#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace vz::test {

// Points HOME and the XDG folders into `root`, so settings and data start empty.
inline void UseHome(const QString& root) {
    qputenv("HOME", root.toUtf8());
    qputenv("XDG_CONFIG_HOME", (root + "/config").toUtf8());
    qputenv("XDG_DATA_HOME", (root + "/data").toUtf8());
}

inline void WritePicture(const QString& path, int w, int h, QRgb colour,
                         QImage::Format format = QImage::Format_RGB32) {
    QImage image(w, h, format);
    image.fill(colour);
    QVERIFY2(image.save(path), qPrintable(path));
}

// The file names of `paths`, in their order.
inline QStringList Names(const QStringList& paths) {
    QStringList names;
    for (const QString& path : paths)
        names << QFileInfo(path).fileName();
    return names;
}

// A control of the window by its object name (a status bar label, a tab, ...), for
// what the window shows but hands to nobody; the test run stops when there is none.
template <typename T> T& Control(const QWidget& window, const char* name) {
    T* control = window.findChild<T*>(QString::fromLatin1(name));
    if (!control) qFatal("The window has no control named %s", name);
    return *control;
}

class TWindowFixture {
public:
    // Pictures a.png (40 x 30 red), B.png (20 x 10 green), c.png (64 x 48 half
    // transparent blue);
    // the program starts on a.png unless `startFile` names another.
    explicit TWindowFixture(const QString& startFile = QStringLiteral("a.png")) {
        UseHome(home.path());
        pictures = home.path() + "/shots/";
        QDir().mkpath(pictures);
        WritePicture(pictures + "a.png", 40, 30, qRgb(255, 0, 0));
        WritePicture(pictures + "B.png", 20, 10, qRgb(0, 255, 0));
        WritePicture(pictures + "c.png", 64, 48, qRgba(0, 0, 255, 128), QImage::Format_ARGB32);
        Start(startFile);
    }
    ~TWindowFixture() { Stop(); }

    void Start(const QString& startFile = QString()) {
        folders = std::make_unique<TAppFolders>(qEnvironmentVariable("VZ_BIN_DIR") + "/");
        QStringList arguments{QStringLiteral("vistello")};
        if (!startFile.isEmpty()) arguments << pictures + startFile;
        document = std::make_unique<TDocument>(arguments, *folders);
        window = std::make_unique<TMainWindow>(*document);
        window->resize(900, 700);
    }
    // Ends the run as the program does: the window first, then the document.
    void Stop() {
        window.reset();
        document.reset();
        folders.reset();
    }

    TViewerFrame& Frame() const { return window->ViewerFrame(); }
    QString Picture(const QString& name) const { return pictures + name; }

    // Waits until a stepped-to picture is shown.
    bool WaitForPicture(const QString& name) const {
        return QTest::qWaitFor(
            [&] { return !Frame().Loading() && document->FileName == Picture(name); }, 5000);
    }

    QTemporaryDir home;
    QString pictures;
    std::unique_ptr<TAppFolders> folders;
    std::unique_ptr<TDocument> document;
    std::unique_ptr<TMainWindow> window;
};

} // namespace vz::test
