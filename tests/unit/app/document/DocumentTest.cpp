/*
 * Checks TDocument, the object that holds the shown picture. It covers the single undo and redo
 * copies, keeping the format registry's picture in step, pixels shared between copies, loading
 * with its caption and errors, refusing to save over a file that failed to load, file times,
 * command-line and start-file choice, view settings, navigation, rename, zoom, FitRect, and how
 * EXIF data and colour profiles follow the picture. Each test runs in a fresh sandbox home.
 * TDocumentTest adds one TAppFolders for the sandbox's program folder, and each document is built
 * with a reference to it.
 */
#include "app/document/Document.h"

#include "app/document/AppFolders.h"
#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "settings/Settings.h"
#include "support/Bytes.h"
#include "support/IccProfiles.h"
#include "support/JpegMaker.h"
#include "unit/app/document/DocumentSandbox.h"

#include <exiv2/exiv2.hpp>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

namespace vz {
namespace {

// ARGB values with the alpha in the top byte, so all three are opaque.
constexpr TColor32 kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF;

class TDocumentTest : public test::TDocumentSandbox {
protected:
    // The base runs first, so programFolder_ exists before TAppFolders is made.
    void SetUp() override {
        TDocumentSandbox::SetUp();
        folders_ = std::make_unique<TAppFolders>(programFolder_);
    }
    // The folders object is released before the base puts the environment back.
    void TearDown() override {
        folders_.reset();
        TDocumentSandbox::TearDown();
    }

    // A list holding only the program name gives no command-line file.
    std::unique_ptr<TDocument> NewDocument(const QStringList& arguments = {"vistello"}) {
        return std::make_unique<TDocument>(arguments, *folders_);
    }

    // A 24-bit PNG of one opaque colour, written through the format registry.
    QString WritePng(const QString& path, int width, int height, TColor32 colour) {
        TFormatDispatcher images;
        // 24-bit rows hold 3 bytes per pixel, stored blue, green, red; pixel x starts at byte x *
        // 3.
        images.Picture.SetSize(TPixelFormat::Bit24, width, height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = images.Picture.ScanLine(y) + x * 3;
                pixel[0] = BlueOf(colour);
                pixel[1] = GreenOf(colour);
                pixel[2] = RedOf(colour);
            }
        // EXPECT and not ASSERT, because gtest's ASSERT macros return from the function and can
        // only be used where the function returns void.
        EXPECT_TRUE(images.SaveImage(path.toStdString()));
        return path;
    }

    std::unique_ptr<TAppFolders> folders_;
};

// --- undo and redo ---

TEST_F(TDocumentTest, UndoAndRedoKeepOneLevelEach) {
    auto doc = NewDocument();
    const TBitmap32 a(4, 3, kRed), b(4, 3, kGreen), c(2, 2, kBlue);
    EXPECT_FALSE(doc->CanUndo());
    EXPECT_FALSE(doc->CanRedo());
    doc->Undo(); // nothing to undo, nothing happens
    doc->Redo();
    EXPECT_TRUE(doc->Bitmap.Empty());
    EXPECT_FALSE(doc->CanRedo());

    doc->AssignBitmap(a); // no undo copy
    EXPECT_FALSE(doc->CanUndo());
    doc->AcceptImage(b); // an edit: the old picture is the undo copy
    EXPECT_TRUE(doc->CanUndo());
    EXPECT_FALSE(doc->CanRedo());
    // UndoBitmap is the picture as it was before the edit.
    EXPECT_EQ(doc->UndoBitmap, a);

    doc->Undo();
    EXPECT_EQ(doc->Bitmap, a);
    EXPECT_FALSE(doc->CanUndo());
    ASSERT_TRUE(doc->CanRedo());
    // Undo moves the replaced picture into the redo copy.
    EXPECT_EQ(*doc->RedoBitmap, b);
    doc->Undo(); // Undo right after Undo does nothing
    EXPECT_EQ(doc->Bitmap, a);
    EXPECT_EQ(*doc->RedoBitmap, b);

    doc->Redo();
    EXPECT_EQ(doc->Bitmap, b);
    EXPECT_FALSE(doc->CanRedo());
    EXPECT_FALSE(doc->CanUndo()); // Redo does not fill the undo copy
    doc->Redo();                  // Redo right after Redo does nothing
    EXPECT_EQ(doc->Bitmap, b);

    // Edit, Undo, a second edit, Redo: the first edit comes back, the second is lost;
    // Undo then brings back the picture from before the second edit.
    doc->AssignBitmap(a);
    doc->AcceptImage(b);
    doc->Undo();
    // After the Undo the picture is a; the edit c sets the undo copy to a and leaves the redo copy
    // b in place.
    doc->AcceptImage(c);
    EXPECT_TRUE(doc->CanRedo()); // a new undo copy keeps the redo copy
    doc->Redo();
    EXPECT_EQ(doc->Bitmap, b);
    EXPECT_FALSE(doc->CanRedo());
    doc->Undo();
    EXPECT_EQ(doc->Bitmap, a);
}

TEST_F(TDocumentTest, EveryChangeReachesTheRegistryPicture) {
    auto doc = NewDocument();
    TBitmap32 a(3, 2, 0x80112233);
    // A pixel with alpha 0 and a colour of its own must survive the conversion to the registry
    // picture unchanged.
    a.SetPixel(2, 1, 0x00ABCDEF);
    const auto check = [&](const TBitmap32& expected, const char* step) {
        EXPECT_EQ(doc->Picture().PixelFormat, TPixelFormat::Bit32) << step;
        EXPECT_EQ(PictureToBitmap32(doc->Picture()), expected) << step;
        EXPECT_EQ(doc->Images->DepthLabel, "32 bit True Colors") << step;
        // The label is checked both on the registry and on the document.
        EXPECT_EQ(doc->DepthLabel, "32 bit True Colors") << step; // the status bar's
    };
    doc->AssignBitmap(a);
    check(a, "assign");
    doc->AcceptImage(TBitmap32(1, 1, kBlue));
    check(TBitmap32(1, 1, kBlue), "accept");
    doc->Undo();
    check(a, "undo");
    doc->Redo();
    check(TBitmap32(1, 1, kBlue), "redo");
}

TEST_F(TDocumentTest, CopiesSharePixelsUntilChanged) {
    auto doc = NewDocument();
    const TBitmap32 a(64, 64, kRed), b(64, 64, kGreen);
    doc->AssignBitmap(a);
    // Assigning shares the caller's pixels; no copy is made.
    EXPECT_TRUE(doc->Bitmap.SharesPixelsWith(a));
    doc->AcceptImage(b);
    EXPECT_TRUE(doc->UndoBitmap.SharesPixelsWith(a));
    EXPECT_TRUE(doc->Bitmap.SharesPixelsWith(b));
    const TBitmap32 view = doc->Bitmap; // what the viewer holds
    EXPECT_TRUE(view.SharesPixelsWith(doc->Bitmap));

    doc->Undo();
    EXPECT_TRUE(doc->Bitmap.SharesPixelsWith(a));
    EXPECT_TRUE(doc->RedoBitmap->SharesPixelsWith(b));

    doc->Bitmap.SetPixel(0, 0, kBlue); // a change parts the copies
    EXPECT_FALSE(doc->Bitmap.SharesPixelsWith(a));
    EXPECT_EQ(a.Pixel(0, 0), kRed);
    EXPECT_EQ(doc->RedoBitmap->Pixel(0, 0), kGreen);
    // The viewer's copy still shows green: the write made Bitmap its own pixels and left every
    // other holder alone.
    EXPECT_EQ(view.Pixel(0, 0), kGreen);
}

// --- loading ---

TEST_F(TDocumentTest, LoadFileSetsPictureCaptionLabelAndTimes) {
    auto doc = NewDocument();
    const QString png = WritePng(work_ + "plain.png", 5, 4, kGreen);
    // Set false beforehand to show that a successful load switches centring back on.
    doc->Center = false;
    doc->LoadFile(png);
    EXPECT_EQ(doc->FileName, png);
    EXPECT_TRUE(doc->Center);
    EXPECT_EQ(doc->Caption, "Vistello Zavo - [" + png + "]");
    EXPECT_EQ(doc->DepthLabel, "24 bit True Colors");
    EXPECT_EQ(doc->Bitmap, TBitmap32(5, 4, kGreen));
    EXPECT_FALSE(doc->ModifiedDate.isEmpty());
    EXPECT_FALSE(doc->ModifiedTime.isEmpty());
    EXPECT_FALSE(doc->LoadFailed());

    struct Case {
        const char* name;
        test::TJpegExtras extras;
        const char* ending;
    };
    // Each case's extras give EXIF, IPTC, a comment text and an empty-comment flag; the caption
    // adds the names of the segments found, in the order EXIF, IPTC, Comment.
    const Case cases[] = {
        // segments written: EXIF, IPTC, comment text, empty comment
        {"none.jpg", {false, false, "", false}, "none.jpg]"},
        {"all.jpg", {true, true, "Holiday", false}, "all.jpg, EXIF, IPTC, Comment]"},
        {"exif.JPG", {true, false, "", false}, "exif.JPG, EXIF]"},
        {"iptc.jpeg", {false, true, "", false}, "iptc.jpeg, IPTC]"},
        {"comment.jpg", {false, false, "Note", false}, "comment.jpg, Comment]"},
    };
    // One 8 x 6 solid blue JPEG; WithSegments adds each case's segments to it.
    const test::TBytes jpeg = test::TJpegMaker()
                                  .Size(8, 6)
                                  .Colours(test::TJpegColours::Rgb)
                                  .Quality(90)
                                  .Sample(test::SolidSample({0, 0, 255}))
                                  .Make();
    for (const Case& c : cases) {
        const QString path = work_ + c.name;
        test::WriteBytes(path.toStdString(), test::WithSegments(jpeg, c.extras));
        doc->LoadFile(path);
        EXPECT_EQ(doc->Caption, "Vistello Zavo - [" + work_ + c.ending) << c.name;
        EXPECT_EQ(doc->DepthLabel, "24 bit True Colors") << c.name;
        EXPECT_EQ(doc->Bitmap.Width(), 8) << c.name;
        EXPECT_EQ(doc->Bitmap.Height(), 6) << c.name;
    }
}

TEST_F(TDocumentTest, MissingFileChangesNothing) {
    auto doc = NewDocument();
    doc->LoadFile(work_ + "never.png");
    EXPECT_EQ(doc->Caption, "Vistello Zavo"); // an empty document
    EXPECT_TRUE(doc->FileName.isEmpty());
    const QString png = WritePng(work_ + "here.png", 2, 2, kRed);
    doc->LoadFile(png);
    const QString caption = doc->Caption;
    // Set false to show that a missing file does not reset centring as a good load does.
    doc->Center = false;
    doc->LoadFile(work_ + "gone.png");
    // The caption goes on naming the file whose picture is shown.
    EXPECT_EQ(doc->Caption, caption);
    EXPECT_EQ(doc->FileName, png);
    EXPECT_EQ(doc->Bitmap, TBitmap32(2, 2, kRed));
    EXPECT_FALSE(doc->Center);
    // A missing file is not a load failure.
    EXPECT_FALSE(doc->LoadFailed());
}

TEST_F(TDocumentTest, ReaderErrorKeepsThePictureAndRefusesToSaveOverTheFile) {
    auto doc = NewDocument();
    const QString good = WritePng(work_ + "good.png", 3, 3, kRed);
    doc->LoadFile(good);
    const QString caption = doc->Caption;

    const QString bad = work_ + "bad.png";
    {
        QFile whole(WritePng(work_ + "whole.png", 40, 40, kGreen));
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        QFile cut(bad);
        ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
        // The first 60 bytes of a 40 x 40 PNG give a file that starts well but cannot be decoded.
        cut.write(whole.readAll().left(60)); // a truncated PNG
    }
    // Kept to prove later that no save touched the file.
    const test::TBytes badBytes = test::ReadBytes(bad.toStdString());
    EXPECT_THROW(doc->LoadFile(bad), EImageError);
    EXPECT_EQ(doc->Bitmap, TBitmap32(3, 3, kRed));
    // Everything goes on naming the file whose picture is shown.
    EXPECT_EQ(doc->FileName, good);
    EXPECT_EQ(doc->Caption, caption);
    EXPECT_TRUE(doc->LoadFailed());

    // A symbolic link and a ./ spelling name the same file, so the refusal must go by the file and
    // not by how its path is written.
    ASSERT_TRUE(QFile::link(bad, work_ + "alias.png"));
    for (const QString& target : {bad, work_ + "alias.png", work_ + "./bad.png"}) {
        try {
            doc->SaveToFile(target);
            ADD_FAILURE() << "saved over " << target.toStdString();
        } catch (const EDocumentError& e) {
            EXPECT_NE(std::string(e.what()).find("could not be loaded"), std::string::npos);
        }
    }
    // The failed file still holds exactly its own bytes.
    EXPECT_EQ(test::ReadBytes(bad.toStdString()), badBytes);

    // Another name takes the picture; a good load lifts the refusal.
    EXPECT_TRUE(doc->SaveToFile(work_ + "copy.png"));
    EXPECT_TRUE(QFileInfo::exists(work_ + "copy.png"));
    doc->LoadFile(good);
    EXPECT_FALSE(doc->LoadFailed());
    // Once a load succeeds, saving over that file is allowed again.
    EXPECT_TRUE(doc->SaveToFile(good));
}

TEST_F(TDocumentTest, ExtensionWithoutReaderIsAnErrorThatKeepsThePreviousPicture) {
    auto doc = NewDocument();
    const QString shown = WritePng(work_ + "shown.png", 2, 3, kBlue);
    doc->LoadFile(shown);
    const QString caption = doc->Caption;
    // No reader in this build: no plug-in beside the test program either.
    for (const char* name : {"notes.xyz", "photo.webp", "photo.dng"}) {
        const QString other = work_ + name;
        {
            QFile file(other);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("not a picture");
        }
        try {
            doc->LoadFile(other);
            ADD_FAILURE() << name;
        } catch (const EImageError& e) {
            // Each of these extensions ends in the same message.
            EXPECT_STREQ(e.what(), "Unsupported file format") << name;
        }
        EXPECT_EQ(doc->Bitmap, TBitmap32(2, 3, kBlue)) << name;
        EXPECT_EQ(doc->FileName, shown); // Rename and Delete act on the shown file
        EXPECT_EQ(doc->Caption, caption);
        EXPECT_EQ(doc->DepthLabel, "24 bit True Colors");
        EXPECT_TRUE(doc->LoadFailed());
        // The file that failed to load is refused like the truncated PNG above.
        EXPECT_THROW(doc->SaveToFile(other), EDocumentError);
        EXPECT_EQ(test::ReadBytes(other.toStdString()),
                  test::TBytes({'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c', 't', 'u', 'r', 'e'}));
    }
    // Decoding alone tells the same.
    const TDecodedFile decoded = TDocument::DecodeFile(work_ + "notes.xyz");
    // Read is false and Error true: the file exists but no reader took it.
    EXPECT_FALSE(decoded.Read);
    EXPECT_TRUE(decoded.Error);
    // A different name with no writer is no error; SaveToFile just returns false.
    EXPECT_FALSE(doc->SaveToFile(work_ + "other.xyz")); // no writer: nothing written
    EXPECT_FALSE(QFileInfo::exists(work_ + "other.xyz"));
}

TEST_F(TDocumentTest, DecodedFilesCanBeAppliedLater) {
    auto doc = NewDocument();
    const QString png = WritePng(work_ + "later.png", 6, 2, kRed);
    TDecodedFile decoded = TDocument::DecodeFile(png);
    EXPECT_TRUE(decoded.Exists);
    EXPECT_TRUE(decoded.Read);
    // DecodeFile is static, so it can run with no document; LoadDecoded applies its result later.
    EXPECT_TRUE(doc->Bitmap.Empty()); // decoding touches no document
    doc->LoadDecoded(std::move(decoded));
    EXPECT_EQ(doc->Bitmap, TBitmap32(6, 2, kRed));
    EXPECT_EQ(doc->Caption, "Vistello Zavo - [" + png + "]");

    TDecodedFile missing = TDocument::DecodeFile(work_ + "none.png");
    EXPECT_FALSE(missing.Exists);
    // Applying a decode of a missing file leaves the document as it was.
    doc->LoadDecoded(std::move(missing));
    EXPECT_EQ(doc->Caption, "Vistello Zavo - [" + png + "]");
    EXPECT_EQ(doc->FileName, png);
}

TEST_F(TDocumentTest, LoadingEndsTheEditState) {
    auto doc = NewDocument();
    int ended = 0;
    doc->EndEditState = [&] { ++ended; };
    doc->LoadFile(work_ + "missing.png");
    // A missing file does not end the edit state; only a load that succeeds calls the callback.
    EXPECT_EQ(ended, 0);
    doc->LoadFile(WritePng(work_ + "x.png", 1, 1, kRed));
    EXPECT_EQ(ended, 1);
}

// --- saving ---

TEST_F(TDocumentTest, SaveToFileWritesThePictureAndStaysOnItsFile) {
    auto doc = NewDocument();
    const QString png = WritePng(work_ + "mine.png", 4, 4, kRed);
    doc->LoadFile(png);
    doc->AcceptImage(TBitmap32(4, 4, kBlue));
    const QString copy = work_ + "copy.bmp";
    EXPECT_TRUE(doc->SaveToFile(copy));
    EXPECT_EQ(doc->FileName, png); // another name writes a copy
    TFormatDispatcher check;
    TBitmap32 written;
    ASSERT_TRUE(LoadBitmap32(check, copy.toStdString(), written));
    EXPECT_EQ(written, TBitmap32(4, 4, kBlue));

    // Saving over the own file refreshes its file facts.
    {
        QFile file(png);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The file is given an old time first, so the refresh after the save can be seen.
        ASSERT_TRUE(file.setFileTime(QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)),
                                     QFileDevice::FileModificationTime));
    }
    // ReadFileTimes fills the document's date and time strings from the file.
    doc->ReadFileTimes(png);
    EXPECT_EQ(doc->ModifiedDate, QLocale().toString(QDate(2001, 2, 3), QLocale::ShortFormat));
    EXPECT_TRUE(doc->SaveToFile(png));
    // After saving over its own file, the document shows the new modification date.
    EXPECT_EQ(doc->ModifiedDate,
              QLocale().toString(QDateTime::currentDateTime().date(), QLocale::ShortFormat));
}

TEST_F(TDocumentTest, FileTimesUseTheLocaleFormats) {
    const QString png = WritePng(work_ + "times.png", 1, 1, kRed);
    const QDateTime modified(QDate(2020, 7, 14), QTime(21, 4, 5));
    const QDateTime accessed(QDate(2019, 1, 2), QTime(3, 4, 59));
    QFile file(png);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(modified, QFileDevice::FileModificationTime));
    ASSERT_TRUE(file.setFileTime(accessed, QFileDevice::FileAccessTime));
    file.close();

    // Short date, and the long time (with seconds) without a time-zone name.
    struct Case {
        QLocale locale;
        const char *modifiedDate, *modifiedTime, *accessedDate, *accessedTime;
    };
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedStates), "7/14/20", "9:04:05 PM", "1/2/19",
         "3:04:59 AM"},
        {QLocale(QLocale::German, QLocale::Germany), "14.07.20", "21:04:05", "02.01.19",
         "03:04:59"},
        {QLocale::c(), "14 Jul 2020", "21:04:05", "2 Jan 2019", "03:04:59"},
    };
    // The current default is kept and put back at the end, so later tests keep the locale they
    // started with.
    const QLocale previous;
    for (const Case& c : cases) {
        // ReadFileTimesOf formats with the default locale, so each case sets it first.
        QLocale::setDefault(c.locale);
        const TFileTimes times = ReadFileTimesOf(png);
        const std::string name = c.locale.name().toStdString();
        EXPECT_EQ(times.ModifiedDate, c.modifiedDate) << name;
        EXPECT_EQ(times.AccessedDate, c.accessedDate) << name;
        // Newer locale tables put a narrow space before AM/PM.
        EXPECT_EQ(QString(times.ModifiedTime).replace(QChar(0x202F), u' '), c.modifiedTime) << name;
        EXPECT_EQ(QString(times.AccessedTime).replace(QChar(0x202F), u' '), c.accessedTime) << name;
    }
    QLocale::setDefault(previous);

    // A missing file gives six empty strings.
    const TFileTimes none = ReadFileTimesOf(work_ + "absent.png");
    for (const QString* text : {&none.CreatedDate, &none.CreatedTime, &none.AccessedDate,
                                &none.AccessedTime, &none.ModifiedDate, &none.ModifiedTime})
        EXPECT_TRUE(text->isEmpty());
    EXPECT_TRUE(ReadFileTimesOf(work_).ModifiedDate.isEmpty()); // a folder is no file
}

// --- command line and start file ---

TEST_F(TDocumentTest, CommandLineFileFindsTheSpellingOnDisk) {
    // A hidden file is made too, to show that wildcards also match names that start with a dot.
    for (const char* name : {"Photo.JPG", "b.png", "a.png", ".hidden.gif"}) {
        QFile file(work_ + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    QDir(work_).mkdir("folder.png");
    struct Case {
        QString argument;
        QString expected;
    };
    // Names match regardless of case, the spelling on disk is returned, a wildcard gives the first
    // match in sorted order, and anything that is not an existing file gives "".
    const Case cases[] = {
        {work_ + "Photo.JPG", work_ + "Photo.JPG"},
        {work_ + "photo.jpg", work_ + "Photo.JPG"}, // other letter case
        {work_ + "PHOTO.jpg", work_ + "Photo.JPG"},
        {work_ + "*.png", work_ + "a.png"}, // first match
        {work_ + "*.PNG", work_ + "a.png"},
        {work_ + "?.png", work_ + "a.png"},
        {work_ + "*.gif", work_ + ".hidden.gif"},
        {work_ + "p*", work_ + "Photo.JPG"},
        {work_ + "folder.png", ""}, // a folder is not a file
        {work_ + "*.tif", ""},
        {work_ + "none.png", ""},
        {work_ + "nofolder/a.png", ""},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDocument::CommandLineFile({"vistello", c.argument, work_ + "b.png"}), c.expected)
            << c.argument.toStdString();
    EXPECT_EQ(TDocument::CommandLineFile({"vistello"}), "");
    EXPECT_EQ(TDocument::CommandLineFile({}), "");

    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(work_));
    // A relative name is looked up in the current folder and returned as an absolute path.
    const QString relative = TDocument::CommandLineFile({"vistello", "B.PNG"});
    QDir::setCurrent(previous);
    // Canonical paths are compared, so the check does not depend on how the folder part is
    // spelled.
    EXPECT_EQ(QFileInfo(relative).canonicalFilePath(),
              QFileInfo(work_ + "b.png").canonicalFilePath());
    EXPECT_TRUE(QFileInfo(relative).isAbsolute());
}

TEST_F(TDocumentTest, StartFileIsTheCommandLineTheLastFileOrTheDefaultImage) {
    const QString installed = WritePng(programFolder_ + DefaultImageName, 7, 5, kBlue);
    const test::TBytes installedBytes = test::ReadBytes(installed.toStdString());
    // The listing and time are recorded to prove later that nothing in the program folder is
    // written.
    const QStringList programListing = QDir(programFolder_).entryList(QDir::AllEntries);
    const QDateTime programTime = QFileInfo(installed).lastModified();

    // First start: the default image is copied into the pictures folder and shown.
    const QString pictures = TAppFolders::MyPictures();
    EXPECT_TRUE(pictures.startsWith(home_));
    const QString copied = pictures + DefaultImageName;
    {
        auto doc = NewDocument();
        // Building the document alone picks the start file and copies the installed image.
        EXPECT_EQ(doc->FileList.FileName, copied);
        EXPECT_EQ(test::ReadBytes(copied.toStdString()), installedBytes);
        doc->Reload();
        // The default picture is an ADA file written with the default (JPEG) options.
        TFormatDispatcher images;
        TBitmap32 shown;
        // The installed file is decoded on its own, to compare with what the document shows.
        ASSERT_TRUE(LoadBitmap32(images, installed.toStdString(), shown));
        EXPECT_EQ(shown.Width(), 7);
        EXPECT_EQ(doc->Bitmap, shown);
        EXPECT_TRUE(doc->FileName == copied);
    } // writes App\Last

    // The last viewed file comes next, and a command-line file before it. An empty
    // last file (the previous run never loaded one) counts as none.
    const QString other = WritePng(work_ + "other.png", 1, 1, kRed);
    const QString third = WritePng(work_ + "third.png", 1, 1, kRed);
    struct Case {
        QString last;
        QStringList arguments;
        QString expected;
    };
    // Traced: a command-line file that exists beats the last file; OTHER.png resolves to the disk
    // spelling other.png; a missing argument falls back to the last file; the last file is taken
    // even if it was deleted; an empty last file falls back to the default copy.
    const Case cases[] = {
        {other, {"vistello"}, other},
        {other, {"vistello", work_ + "OTHER.png"}, other},
        {other, {"vistello", third}, third},
        {other, {"vistello", work_ + "missing.png"}, other},
        {work_ + "deleted.png", {"vistello"}, work_ + "deleted.png"},
        {"", {"vistello"}, copied},
    };
    for (const Case& c : cases) {
        // App\Last is written before the document reads it during construction.
        TSettings().Write(kAppLast, c.last);
        auto doc = NewDocument(c.arguments);
        EXPECT_EQ(doc->FileList.FileName, c.expected) << c.arguments.join(' ').toStdString();
        doc->Settings.reset(); // leave App\Last as the case wrote it
    }

    // A removed copy is put back; the program folder is never written.
    QFile::remove(copied);
    // A temporary document is enough: building it puts the missing copy back.
    NewDocument();
    EXPECT_TRUE(QFileInfo::exists(copied));
    EXPECT_EQ(QDir(programFolder_).entryList(QDir::AllEntries), programListing);
    EXPECT_EQ(QFileInfo(installed).lastModified(), programTime);
    EXPECT_EQ(test::ReadBytes(installed.toStdString()), installedBytes);
}

TEST_F(TDocumentTest, ViewSettingsAreReadAtStartAndWrittenAtTheEnd) {
    {
        auto doc = NewDocument();
        // Defaults in an empty store: zoom 20, centred, checkerboard on at size 4, grey on white,
        // and movement 30.
        EXPECT_EQ(doc->Zoom, 20);
        EXPECT_TRUE(doc->Center);
        EXPECT_TRUE(doc->CheckerEnabled);
        EXPECT_EQ(doc->CheckerSize, 4);
        EXPECT_EQ(doc->CheckerColor, 0xFF7F7F7Fu);
        EXPECT_EQ(doc->CheckerBackground, 0xFFFFFFFFu);
        EXPECT_EQ(doc->Movement, 30);
        doc->LoadFile(WritePng(work_ + "last.png", 1, 1, kRed));
        doc->Zoom = -1;
        doc->Center = false;
        doc->CheckerEnabled = false;
        doc->CheckerSize = 2;
        doc->CheckerColor = 0xFFFF0000;
        doc->CheckerBackground = 0xFF000000;
        doc->Movement = 7;
    }
    const TSettings settings;
    EXPECT_EQ(settings.Read(kAppLast), work_ + "last.png");
    // 0xFFFF0000 is written as a signed 32-bit decimal, which is -65536.
    EXPECT_EQ(settings.ReadString("Checkerboard", "Color", ""), "-65536");
    // Only zoom, centring and movement go under View; the checkerboard values have their own
    // section.
    EXPECT_EQ(settings.Store().ValueNames(THive::CurrentUser, QString(kRootKey) + "\\View"),
              QStringList({"Zoom", "Center", "Movement"}));

    auto doc = NewDocument();
    EXPECT_EQ(doc->FileList.FileName, work_ + "last.png");
    EXPECT_EQ(doc->Zoom, -1);
    EXPECT_FALSE(doc->Center);
    EXPECT_FALSE(doc->CheckerEnabled);
    EXPECT_EQ(doc->CheckerSize, 2);
    EXPECT_EQ(doc->CheckerColor, 0xFFFF0000u);
    EXPECT_EQ(doc->CheckerBackground, 0xFF000000u);
    EXPECT_EQ(doc->Movement, 7);

    // While the Options dialog is open the document has no settings object.
    doc->Zoom = 25;
    doc->CloseSettings();
    EXPECT_FALSE(doc->Settings);
    // Closing the settings writes the current values, so zoom 25 can be read back at once.
    EXPECT_EQ(TSettings().Read(kViewZoom), 25);
    doc->OpenSettings();
    EXPECT_TRUE(doc->Settings);
}

// --- navigation and file commands ---

TEST_F(TDocumentTest, NavigationWrapsAtBothEnds) {
    WritePng(work_ + "a.png", 1, 1, kRed);
    WritePng(work_ + "B.png", 1, 1, kGreen);
    // Sorted without regard to case, the order is .c.png, a.png, B.png; B is last, so the first
    // NextImage wraps to .c.png.
    WritePng(work_ + ".c.png", 1, 1, kBlue); // hidden, listed and shown
    auto doc = NewDocument({"vistello", work_ + "B.png"});
    // The masks limit the list to PNG files; the three written here are the only ones.
    doc->FileList.SetMasks("*.png");
    ASSERT_EQ(doc->FileList.Files.size(), 3);
    doc->Reload();
    EXPECT_EQ(doc->Bitmap.Pixel(0, 0), kGreen);

    struct Step {
        void (TDocument::*command)();
        const char* file;
        TColor32 colour;
    };
    const Step steps[] = {
        {&TDocument::NextImage, ".c.png", kBlue},     {&TDocument::NextImage, "a.png", kRed},
        {&TDocument::NextImage, "B.png", kGreen},     {&TDocument::PreviousImage, "a.png", kRed},
        {&TDocument::PreviousImage, ".c.png", kBlue}, {&TDocument::LastImage, "B.png", kGreen},
        {&TDocument::FirstImage, ".c.png", kBlue},    {&TDocument::PreviousImage, "B.png", kGreen},
    };
    for (const Step& step : steps) {
        (doc.get()->*step.command)();
        EXPECT_EQ(doc->FileName, work_ + step.file);
        EXPECT_EQ(doc->Bitmap.Pixel(0, 0), step.colour) << step.file;
    }
}

TEST_F(TDocumentTest, AfterDeletingTheCurrentFileNextAndPreviousReachItsNeighbours) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        WritePng(work_ + name, 1, 1, kRed);
    auto doc = NewDocument({"vistello", work_ + "b.png"});
    doc->Reload();
    // The current file leaves the folder while its picture stays shown.
    ASSERT_TRUE(doc->RecycleCurrent());
    EXPECT_FALSE(QFileInfo::exists(work_ + "b.png"));
    EXPECT_EQ(doc->Bitmap.Width(), 1); // still shown until the next load
    // The list is pointed at the removed name again, so NextImage finds the file that came after
    // it.
    doc->FileList.SetFile(doc->FileName);
    doc->NextImage();
    EXPECT_EQ(doc->FileName, work_ + "c.png"); // the file that followed it

    doc->FileList.SetFile(work_ + "b.png");
    doc->PreviousImage();
    EXPECT_EQ(doc->FileName, work_ + "a.png"); // the one before it

    // The current file is now a.png, first in the list; once it is removed, PreviousImage wraps to
    // the last file, c.png.
    ASSERT_TRUE(doc->RecycleCurrent()); // the first file: before it comes the last
    doc->FileList.SetFile(doc->FileName);
    doc->PreviousImage();
    EXPECT_EQ(doc->FileName, work_ + "c.png");

    doc->FileName = work_ + "gone.png";
    // A current file that no longer exists gives false.
    EXPECT_FALSE(doc->RecycleCurrent()); // nothing there, nothing reported
}

TEST_F(TDocumentTest, CommandLineFolderOrSeveralFilesOpenTheFirstPicture) {
    const QString folder = work_ + "shots";
    // img1.png is a folder, so it is never picked as a picture.
    ASSERT_TRUE(QDir().mkpath(folder + "/img1.png")); // a folder, not a picture
    ASSERT_TRUE(QDir().mkpath(work_ + "empty"));
    for (const char* name : {"img10.png", "IMG2.jpg", "notes.txt", "img9.gif"}) {
        QFile file(folder + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    struct Case {
        QStringList arguments;
        QString expected;
    };
    // A folder gives its first picture in natural order, without regard to case, skipping
    // notes.txt; an empty folder gives "" even with a file after it; of several files the first
    // given wins.
    const Case cases[] = {
        {{folder}, folder + "/IMG2.jpg"},
        {{folder + "/"}, folder + "/IMG2.jpg"},
        {{work_ + "empty"}, ""},
        {{work_ + "empty", folder + "/img9.gif"}, ""},
        {{folder + "/img10.png", folder + "/img9.gif"}, folder + "/img10.png"},
        {{folder + "/img9.gif", folder + "/img10.png"}, folder + "/img9.gif"},
        {{folder + "/img*.*"}, folder + "/IMG2.jpg"}, // natural order: 2 before 9 and 10
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDocument::CommandLineFile(QStringList{"vistello"} + c.arguments), c.expected)
            << c.arguments.join(' ').toStdString();

    auto doc = NewDocument({"vistello", folder});
    EXPECT_EQ(doc->FileList.FileName, folder + "/IMG2.jpg");
}

TEST_F(TDocumentTest, EditsMarkThePictureModifiedUntilLoadedOrSaved) {
    auto doc = NewDocument();
    const QString png = WritePng(work_ + "edit.png", 2, 2, kRed);
    doc->LoadFile(png);
    EXPECT_FALSE(doc->Modified());
    doc->AcceptImage(TBitmap32(2, 2, kBlue));
    EXPECT_TRUE(doc->Modified());
    doc->Undo(); // back to the file's own picture
    EXPECT_FALSE(doc->Modified());
    doc->Redo();
    EXPECT_TRUE(doc->Modified());
    EXPECT_TRUE(doc->SaveToFile(work_ + "copy.png"));
    EXPECT_FALSE(doc->Modified());
    doc->AssignBitmap(TBitmap32(1, 1, kGreen)); // a paste into an empty picture
    EXPECT_TRUE(doc->Modified());
    // An unknown extension writes nothing and leaves the picture modified.
    EXPECT_FALSE(doc->SaveToFile(work_ + "copy.qqq")); // nothing written
    doc->AcceptImage(TBitmap32(1, 1, kBlue));
    // A load clears the modified state but keeps the undo copy, as CanUndo shows next.
    doc->LoadFile(png);
    EXPECT_FALSE(doc->Modified());
    ASSERT_TRUE(doc->CanUndo());
    doc->Undo(); // the undo copy is not this file's picture
    EXPECT_TRUE(doc->Modified());
}

TEST_F(TDocumentTest, RenameMovesTheFileAndLoadsIt) {
    const QString from = WritePng(work_ + "before.png", 2, 1, kGreen);
    WritePng(work_ + "taken.png", 1, 1, kRed);
    auto doc = NewDocument({"vistello", from});
    doc->Reload();

    // Renaming to the current name does nothing and returns false.
    EXPECT_FALSE(doc->RenameCurrent(from)); // unchanged answer (or cancelled box)
    EXPECT_TRUE(QFileInfo::exists(from));

    try {
        doc->RenameCurrent(work_ + "taken.png");
        FAIL() << "replaced an existing file";
    } catch (const EFileOperationError& e) {
        // An existing target is never replaced; the error names the clash, and the document stays
        // on its file.
        EXPECT_NE(std::string(e.what()).find("File exists"), std::string::npos) << e.what();
    }
    EXPECT_EQ(doc->FileName, from);
    EXPECT_TRUE(QFileInfo::exists(from));

    EXPECT_TRUE(doc->RenameCurrent(work_ + "after.png"));
    EXPECT_FALSE(QFileInfo::exists(from));
    EXPECT_EQ(doc->FileName, work_ + "after.png");
    EXPECT_EQ(doc->Caption, "Vistello Zavo - [" + work_ + "after.png]");

    // A bare name is taken in the current file's folder, not in the working folder.
    EXPECT_TRUE(doc->RenameCurrent("bare.png")); // stays in its folder
    EXPECT_EQ(doc->FileName, work_ + "bare.png");
    EXPECT_TRUE(QFileInfo::exists(work_ + "bare.png"));
}

// --- view state and geometry ---

TEST_F(TDocumentTest, ZoomStepsAndCentring) {
    auto doc = NewDocument();
    struct Case {
        int from;
        void (TDocument::*command)();
        int to;
    };
    // Zoom -1 (automatic) steps as if it were 20, giving 21 and 19; ZoomIn stops at 30 and ZoomOut
    // at 2; other values step by one.
    const Case cases[] = {
        {-1, &TDocument::ZoomIn, 21}, {-1, &TDocument::ZoomOut, 19}, {30, &TDocument::ZoomIn, 30},
        {2, &TDocument::ZoomOut, 2},  {20, &TDocument::ZoomIn, 21},  {11, &TDocument::ZoomOut, 10},
    };
    for (const Case& c : cases) {
        doc->Zoom = c.from;
        (doc.get()->*c.command)();
        EXPECT_EQ(doc->Zoom, c.to) << c.from;
    }
    doc->Zoom = 5;
    doc->SetAutoZoom(false);
    EXPECT_EQ(doc->Zoom, 5);
    // Turning auto zoom on sets zoom to -1; turning it off keeps the current value.
    doc->SetAutoZoom(true);
    EXPECT_EQ(doc->Zoom, -1);
    doc->Center = false;
    doc->SetCenter(true);
    EXPECT_TRUE(doc->Center);
    // Turning centring on also sets zoom back to 20; turning it off leaves zoom as it is.
    EXPECT_EQ(doc->Zoom, 20);
    doc->Zoom = 7;
    doc->SetCenter(false);
    EXPECT_FALSE(doc->Center);
    EXPECT_EQ(doc->Zoom, 7);
}

TEST(FitRect, FitsKeepingProportionsAndCentres) {
    struct Case {
        QRect r, box, expected;
    };
    // The scale is the smaller of box width over r width and box height over r height, and the
    // result is centred. For 3 x 2 in 10 x 3 the scale is 1.5, giving 4.5 x 3; halves round to the
    // even neighbour, so 4 wide at x = (10 - 4) / 2 = 3. For 2 x 3 in a 3 x 10 box at (10, 20) the
    // scale is 1.5, giving 3 x 4, and y = 20 + 3 = 23.
    const Case cases[] = {
        // a 10 x 10 picture on a portrait page fills the width, centred vertically
        {{0, 0, 10, 10}, {0, 0, 100, 200}, {0, 50, 100, 100}},
        {{0, 0, 1000, 500}, {0, 0, 500, 500}, {0, 125, 500, 250}},
        {{0, 0, 400, 300}, {0, 0, 800, 600}, {0, 0, 800, 600}}, // enlarged
        {{0, 0, 3, 2}, {0, 0, 10, 3}, {3, 0, 4, 3}},            // 4.5 rounds to 4
        {{0, 0, 5, 2}, {0, 0, 10, 3}, {1, 0, 8, 3}},            // 7.5 rounds to 8
        {{0, 0, 2, 3}, {10, 20, 3, 10}, {10, 23, 3, 4}},        // 4.5 rounds to 4
        {{0, 0, 0, 5}, {0, 0, 10, 10}, {0, 0, 0, 5}},           // empty: unchanged
        {{0, 0, 5, 5}, {4, 4, 0, 10}, {4, 4, 0, 0}},            // empty box
    };
    for (const Case& c : cases)
        EXPECT_EQ(TDocument::FitRect(c.r, c.box), c.expected)
            << c.r.width() << "x" << c.r.height() << " in " << c.box.width() << "x"
            << c.box.height();
}

} // namespace
} // namespace vz

namespace vz {
namespace {

std::string ExifText(const QString& fileName, const char* key) {
    auto image = Exiv2::ImageFactory::open(fileName.toStdString());
    image->readMetadata();
    const auto entry = image->exifData().findKey(Exiv2::ExifKey(key));
    // A missing key gives an empty string.
    return entry == image->exifData().end() ? std::string() : entry->toString();
}

TEST_F(TDocumentTest, APhotoShowsUprightAndItsSavesKeepItsMetadataUntilThePictureIsReplaced) {
    const QString phone = WritePng((work_ + "photo.png"), 40, 24, kRed);
    {
        auto image = Exiv2::ImageFactory::open(phone.toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        exif["Exif.Image.Make"] = "Phone Maker";
        // An EXIF orientation of 8 means the stored picture is shown turned by a quarter, so the
        // 40 x 24 pixels appear as 24 x 40.
        exif["Exif.Image.Orientation"] = std::uint16_t(8);
        image->setExifData(exif);
        image->writeMetadata();
    }
    auto doc = NewDocument();
    doc->LoadFile(phone);
    EXPECT_EQ(doc->Bitmap.Width(), 24); // the upright size
    EXPECT_EQ(doc->Bitmap.Height(), 40);

    doc->AcceptImage(TBitmap32(24, 40, kGreen)); // an edit keeps the file's metadata
    ASSERT_TRUE(doc->SaveToFile((work_ + "edited.jpg")));
    EXPECT_EQ(ExifText((work_ + "edited.jpg"), "Exif.Image.Make"), "Phone Maker");
    // The saved pixels are already upright, so the saved orientation is 1, which means no turn.
    EXPECT_EQ(ExifText((work_ + "edited.jpg"), "Exif.Image.Orientation"), "1");
    ASSERT_TRUE(doc->SaveToFile(phone)); // over the file the metadata comes from
    EXPECT_EQ(ExifText(phone, "Exif.Image.Make"), "Phone Maker");
    EXPECT_EQ(ExifText(phone, "Exif.Image.Orientation"), "1");

    doc->AcceptImage(TBitmap32(5, 5, kBlue)); // a capture or a scan
    // Dropping the file's metadata stops the old EXIF data from being written with a picture that
    // no longer comes from the file.
    doc->ForgetFileMetadata();
    ASSERT_TRUE(doc->SaveToFile((work_ + "captured.png")));
    EXPECT_EQ(ExifText((work_ + "captured.png"), "Exif.Image.Make"), "");
    doc->LoadFile(phone); // a new load brings the file's metadata back
    ASSERT_TRUE(doc->SaveToFile((work_ + "again.png")));
    EXPECT_EQ(ExifText((work_ + "again.png"), "Exif.Image.Make"), "Phone Maker");
}

TEST_F(TDocumentTest, APictureWithoutAFileIsNotShownInTheFilesColourProfile) {
    const std::vector<std::uint8_t> profile = test::ProPhotoProfile();
    const QString tagged = work_ + "tagged.jpg";
    test::WriteBytes(
        tagged.toStdString(),
        test::TJpegMaker().Colours(test::TJpegColours::Rgb).IccProfile(profile).Make());
    auto doc = NewDocument();
    doc->LoadFile(tagged);
    // The loaded picture carries the profile embedded in the JPEG.
    EXPECT_EQ(doc->ColourProfile, profile);
    doc->AcceptImage(TBitmap32(5, 5, kBlue)); // an edit stays in the file's colours
    EXPECT_EQ(doc->ColourProfile, profile);
    doc->ForgetFileMetadata(); // a capture, a scan, a paste into nothing
    // With the file's metadata dropped, the picture has no profile.
    EXPECT_TRUE(doc->ColourProfile.empty());
}

TEST_F(TDocumentTest, AnUnchangedPhotoIsSavedAsTheFilesPicture) {
    const QString photo = work_ + "photo.jpg";
    test::WriteBytes(photo.toStdString(),
                     test::TJpegMaker()
                         .Size(33, 18)
                         .Colours(test::TJpegColours::Rgb)
                         .Sample([](int x, int y, int c) { return std::uint8_t(x * 7 + y * c); })
                         .IccProfile(test::AdobeRgbProfile())
                         .Make());
    {
        auto image = Exiv2::ImageFactory::open(photo.toStdString());
        image->readMetadata();
        Exiv2::ExifData exif;
        // Orientation 6 also turns the picture by a quarter, so the 33 x 18 JPEG is shown 18 wide.
        exif["Exif.Image.Orientation"] = std::uint16_t(6);
        image->setExifData(exif);
        image->writeMetadata();
    }
    auto doc = NewDocument();
    doc->LoadFile(photo);
    ASSERT_EQ(doc->Bitmap.Width(), 18);
    TFormatDispatcher loaded;
    // Saves from this object go straight to disk, with no options form.
    loaded.AskSaveOptions = false;
    ASSERT_TRUE(loaded.LoadImage(photo.toStdString()));
    for (const QString extension : {QStringLiteral("bmp"), QStringLiteral("png")}) {
        SCOPED_TRACE(extension.toStdString());
        const std::string fromDocument = (work_ + "document." + extension).toStdString();
        const std::string fromPicture = (work_ + "picture." + extension).toStdString();
        ASSERT_TRUE(doc->SaveToFile(QString::fromStdString(fromDocument)));
        ASSERT_TRUE(loaded.SaveImage(fromPicture));
        // The document's save must match, byte for byte, a save of the registry object loaded
        // straight from the same file.
        EXPECT_EQ(test::ReadBytes(fromDocument), test::ReadBytes(fromPicture));
    }
    EXPECT_EQ(doc->Picture().PixelFormat, TPixelFormat::Bit24);
    EXPECT_EQ(PictureToBitmap32(doc->Picture()), PictureToBitmap32(loaded.Picture));
    EXPECT_EQ(doc->Picture().IccProfile, test::AdobeRgbProfile());
    // The registry picture keeps the file's 24-bit format, colour profile and depth label.
    EXPECT_EQ(doc->DepthLabel, QString::fromStdString(loaded.DepthLabel));
}

} // namespace
} // namespace vz
