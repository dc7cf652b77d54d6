// The Image Info dialog on JPEG files made in the test with EXIF (libexif), IPTC
// (libiptcdata) and comment segments, on a PNG file and on a missing file; the
// comment written back on close; and its installation into the main window.

#include "features/image_info/ImageInfoDialog.h"

#include "app/document/Document.h"
#include "app/window/MainWindow.h"
#include "features/image_info/InfoList.h"
#include "features/image_info/InstallImageInfo.h"
#include "imaging/files/JpegComment.h"
#include "ui/app/window/WindowFixture.h"

#include <libexif/exif-data.h>
#include <libiptcdata/iptc-data.h>
#include <libiptcdata/iptc-jpeg.h>

#include <QBuffer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QtTest>

#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <functional>

using namespace vz;

namespace {

using TBytes = QByteArray;

// Builds one JPEG marker segment: 0xFF, the marker byte, a big-endian 16-bit length, then the
// payload. The length counts its own two bytes plus the payload, so the 4-byte payload "kept"
// gives length 6, written as 0x00 0x06. The field holds at most 65535, so payloads must stay far
// below that.
TBytes Segment(unsigned char marker, const TBytes& payload) {
    TBytes out;
    out.append(char(0xFF)).append(char(marker));
    const int length = int(payload.size()) + 2;
    out.append(char(length >> 8)).append(char(length & 0xFF));
    return out + payload;
}

// Creates an entry, copies the raw bytes into a malloc'd buffer that the entry keeps, and adds it
// to the chosen IFD. The content takes its own reference, so the unref right after leaves the IFD
// as the only owner. The returned pointer is valid only while `data` lives.
ExifEntry* AddEntry(ExifData* data, ExifIfd ifd, ExifTag tag, ExifFormat format,
                    const TBytes& bytes, unsigned components) {
    ExifEntry* entry = exif_entry_new();
    entry->tag = tag;
    entry->format = format;
    entry->components = components;
    entry->size = unsigned(bytes.size());
    entry->data = static_cast<unsigned char*>(std::malloc(bytes.size()));
    std::memcpy(entry->data, bytes.constData(), bytes.size());
    exif_content_add_entry(data->ifd[ifd], entry);
    exif_entry_unref(entry);
    return entry;
}

// Keeps the terminating NUL, as EXIF ASCII counts do: "Canon" gives 6 bytes, which matches the
// component count of 6 passed below.
TBytes Ascii(const char* text) {
    return TBytes(text, int(std::strlen(text) + 1));
}

// Writes each 32-bit value most significant byte first, to match the Motorola order set in
// ExifPayload. {30, 10} gives the 8 bytes 00 00 00 1E 00 00 00 0A, one rational 30/10.
TBytes BigEndian(std::initializer_list<std::uint32_t> longs) {
    TBytes out;
    for (std::uint32_t v : longs)
        out.append(char(v >> 24)).append(char(v >> 16)).append(char(v >> 8)).append(char(v));
    return out;
}

// An EXIF block in Motorola byte order: camera, aperture, shutter speed, metering,
// and a Canon maker note with one image-number entry.
TBytes ExifPayload() {
    ExifData* data = exif_data_new();
    // The order is set before any entry is added, so the raw big-endian values below are read as
    // intended.
    exif_data_set_byte_order(data, EXIF_BYTE_ORDER_MOTOROLA);
    AddEntry(data, EXIF_IFD_0, EXIF_TAG_MAKE, EXIF_FORMAT_ASCII, Ascii("Canon"), 6);
    AddEntry(data, EXIF_IFD_0, EXIF_TAG_MODEL, EXIF_FORMAT_ASCII, Ascii("Test Camera 7"), 14);
    AddEntry(data, EXIF_IFD_EXIF, EXIF_TAG_MAX_APERTURE_VALUE, EXIF_FORMAT_RATIONAL,
             BigEndian({30, 10}), 1);
    AddEntry(data, EXIF_IFD_EXIF, EXIF_TAG_SHUTTER_SPEED_VALUE, EXIF_FORMAT_SRATIONAL,
             BigEndian({70, 10}), 1);
    // The test later expects the library's label for this value on both metering lines.
    AddEntry(data, EXIF_IFD_EXIF, EXIF_TAG_METERING_MODE, EXIF_FORMAT_SHORT, TBytes("\x00\x05", 2),
             1);
    // One entry: tag 8 (image number), LONG, count 1, value 1234567; no next IFD.
    TBytes note("\x00\x01\x00\x08\x00\x04\x00\x00\x00\x01", 10);
    note += BigEndian({1234567, 0});
    AddEntry(data, EXIF_IFD_EXIF, EXIF_TAG_MAKER_NOTE, EXIF_FORMAT_UNDEFINED, note,
             unsigned(note.size()));
    unsigned char* buffer = nullptr;
    unsigned int size = 0;
    // Serializes the whole block into a buffer allocated by the library. The bytes are copied into
    // the QByteArray before that buffer is freed.
    exif_data_save_data(data, &buffer, &size);
    const TBytes payload(reinterpret_cast<const char*>(buffer), int(size));
    std::free(buffer);
    exif_data_unref(data);
    return payload;
}

// A Photoshop resource block holding three IPTC datasets.
TBytes IptcPayload() {
    IptcData* data = iptc_data_new();
    auto add = [&](IptcTag tag, const char* text) {
        // Stores each text as given, without checking it against the dataset's rules.
        iptc_data_add_dataset_with_contents(data, IPTC_RECORD_APP_2, tag,
                                            reinterpret_cast<const unsigned char*>(text),
                                            unsigned(std::strlen(text)), IPTC_DONT_VALIDATE);
    };
    add(IPTC_TAG_OBJECT_NAME, "Harbour at dusk");
    add(IPTC_TAG_KEYWORDS, "boats");
    add(IPTC_TAG_CITY, "Vigo");
    unsigned char* iptc = nullptr;
    unsigned int iptcSize = 0;
    // Encodes the datasets into a buffer from the library. That buffer is released below with the
    // library's own call, not with free.
    iptc_data_save(data, &iptc, &iptcSize);
    unsigned char ps3[4096];
    // With no existing resource block (null, 0), this builds a new Photoshop block around the IPTC
    // bytes in the 4096-byte stack buffer and returns the number of bytes written.
    const int size = iptc_jpeg_ps3_save_iptc(nullptr, 0, iptc, iptcSize, ps3, sizeof ps3);
    iptc_data_free_buf(data, iptc);
    iptc_data_unref(data);
    return TBytes(reinterpret_cast<const char*>(ps3), size);
}

// A small JPEG from Qt with the given segments placed after its JFIF segment.
TBytes Jpeg(const TBytes& segments) {
    QImage image(24, 16, QImage::Format_RGB32);
    image.fill(qRgb(30, 140, 200));
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    const TBytes plain = buffer.data();
    // Bytes 4 and 5 are the length of the first segment after SOI and its marker. With a length of
    // 16, app0End is 20, the offset right after APP0, where the extra segments are spliced in.
    // This relies on Qt's writer putting the JFIF segment first.
    const int app0End = 4 + ((uchar(plain[4]) << 8) | uchar(plain[5]));
    return plain.left(app0End) + segments + plain.mid(app0End);
}

// On failure QVERIFY returns only from this helper, so the calling test goes on and fails at its
// own checks.
void Write(const QString& path, const TBytes& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An unreadable or missing file gives an empty array, so comparisons fail instead of crashing.
TBytes Read(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : TBytes();
}

// The markers and payloads of the segments before the scan.
QList<QPair<int, TBytes>> Segments(const TBytes& jpeg) {
    // Walks from offset 2 (after SOI). Each payload is `length - 2` bytes. The walk stops after
    // SOS (0xDA, kept with its header), at a byte that is not 0xFF, or when fewer than 4 bytes
    // remain. With Jpeg(), index 0 is APP0 and index 1 the first inserted segment.
    QList<QPair<int, TBytes>> out;
    int pos = 2;
    while (pos + 4 <= jpeg.size() && uchar(jpeg[pos]) == 0xFF) {
        const int marker = uchar(jpeg[pos + 1]);
        const int length = (uchar(jpeg[pos + 2]) << 8) | uchar(jpeg[pos + 3]);
        out.append({marker, jpeg.mid(pos + 4, length - 2)});
        if (marker == 0xDA) break;
        pos += 2 + length;
    }
    return out;
}

// An unchanged inode shows the file was rewritten in place, or not at all, rather than replaced by
// a new file. A failed stat leaves the zeroed struct and returns 0.
ino_t Inode(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_ino;
}

// Returns the text after the first line that starts with `prefix`. A miss returns a marker that
// contains the prefix, so two missing lines never compare equal.
QString ValueOf(const QStringList& lines, const QString& prefix) {
    for (const QString& line : lines)
        if (line.startsWith(prefix)) return line.mid(prefix.size());
    return QStringLiteral("<missing %1>").arg(prefix);
}

// Runs `action` on the Image Info dialog once it is the active modal window.
void OnDialog(std::function<void(TImageInfoDialog*)> action) {
    // The timer is started before the dialog opens; exec() blocks the caller, so polling every 10
    // ms runs inside the dialog's own event loop. It stops and deletes itself before `action`, so
    // the action runs only once.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, action] {
        auto* dialog = qobject_cast<TImageInfoDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        action(dialog);
    });
    timer->start();
}

} // namespace

class ImageInfoDialogTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir_;
    QString Path(const QString& name) const { return dir_.path() + "/" + name; }

    // The 24x16 size and the depth text are what the Basic page shows; they are taken from the
    // subject, not read from the file.
    TImageInfoSubject Subject(const QString& name, TReadKind readKind) const {
        TImageInfoSubject subject;
        subject.FileName = Path(name);
        subject.ReadKind = readKind;
        subject.ImageWidth = 24;
        subject.ImageHeight = 16;
        subject.DepthLabel = QStringLiteral("24 bit True Colors");
        return subject;
    }

    static QString CurrentPage(const TImageInfoDialog& dialog) {
        return dialog.Pages()->tabText(dialog.Pages()->currentIndex());
    }

    // APP1 with EXIF, APP13 with IPTC, then two COM segments. The EXIF segment therefore lands at
    // index 1 of Segments().
    TBytes FullJpeg() const {
        return Jpeg(Segment(0xE1, ExifPayload()) + Segment(0xED, IptcPayload()) +
                    Segment(0xFE, "first comment") + Segment(0xFE, "second comment"));
    }

private slots:
    void JpegWithMetadataFillsEveryPage() {
        Write(Path("full.jpg"), FullJpeg());
        TImageInfoDialog dialog(Subject("full.jpg", TReadKind::Jpeg));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Image Info"));
        // Index 3 is the fourth tab.
        QCOMPARE(dialog.Pages()->tabText(3), QStringLiteral("JPEG Comment"));
        QCOMPARE(dialog.BasicInfo()->Lines(),
                 QStringList({"File name: full.jpg", "Width: 24", "Height: 16",
                              "Bits per Pixel: 24 bit True Colors"}));
        // With EXIF present, the dialog opens on that page; compare the "Basic" start used for
        // other files.
        QCOMPARE(CurrentPage(dialog), QStringLiteral("EXIF"));

        const QStringList exif = dialog.ExifInfo()->Lines();
        QVERIFY2(exif.contains("Byte Order: Motorola"), qPrintable(exif.join('\n')));
        QVERIFY(exif.contains("Manufacturer: Canon"));
        QVERIFY(exif.contains("Model: Test Camera 7"));
        // The maker note decoded by the library.
        QVERIFY2(exif.contains("Image Number: 123-4567"), qPrintable(exif.join('\n')));
        // The three extra lines repeat the values of their tags' own lines.
        QCOMPARE(ValueOf(exif, "Widest Aperture: "), ValueOf(exif, "Maximum Aperture Value: "));
        QCOMPARE(ValueOf(exif, "Response Time: "), ValueOf(exif, "Shutter Speed: "));
        QCOMPARE(ValueOf(exif, "Light Meter mode: "), ValueOf(exif, "Metering Mode: "));
        QCOMPARE(ValueOf(exif, "Light Meter mode: "), QStringLiteral("Pattern"));
        // The EXIF lines must already be in case-insensitive order, checked by sorting a copy.
        QStringList sorted = exif;
        std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
            return a.compare(b, Qt::CaseInsensitive) < 0;
        });
        QCOMPARE(exif, sorted);

        // The IPTC lines come sorted by label, not in the order the datasets were added.
        QCOMPARE(dialog.IptcInfo()->Lines(),
                 QStringList({"City: Vigo", "Keywords: boats", "Object Name: Harbour at dusk"}));
        // Of two comments the later one counts.
        QCOMPARE(dialog.CommentBox()->toPlainText(), QStringLiteral("second comment"));
    }

    void EditedCommentIsWrittenOnCloseAndUnchangedOneIsNot() {
        const TBytes original = FullJpeg();
        Write(Path("edit.jpg"), original);
        // Setting the modification time three days back lets the check below tell a kept time from
        // a rewrite made now.
        const QDateTime written = QDateTime::currentDateTime().addDays(-3);
        {
            QFile file(Path("edit.jpg"));
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(written, QFileDevice::FileModificationTime));
        }
        const ino_t before = Inode(Path("edit.jpg"));
        {
            TImageInfoDialog dialog(Subject("edit.jpg", TReadKind::Jpeg));
            // Closing with an untouched comment must not write at all: same inode, same bytes.
            dialog.reject();
        }
        QCOMPARE(Inode(Path("edit.jpg")), before);
        QCOMPARE(Read(Path("edit.jpg")), original);

        {
            TImageInfoDialog dialog(Subject("edit.jpg", TReadKind::Jpeg));
            QVERIFY(!dialog.CommentBox()->isReadOnly());
            dialog.CommentBox()->setPlainText(QStringLiteral("new words"));
            // Reject still writes an edited comment, so either way of closing saves it.
            dialog.reject();
        }
        const TBytes rewritten = Read(Path("edit.jpg"));
        QCOMPARE(ReadJPEGComment(Path("edit.jpg").toStdString()), std::string("new words"));
        // The two original COM segments become a single one.
        int comments = 0;
        for (const auto& segment : Segments(rewritten))
            comments += segment.first == 0xFE;
        QCOMPARE(comments, 1);
        // Index 1 is the EXIF segment, per FullJpeg's order.
        QCOMPARE(Segments(rewritten)[1], Segments(original)[1]); // the EXIF segment
        // Everything from SOS on, the compressed image, must be byte-for-byte the same.
        QCOMPARE(rewritten.mid(rewritten.indexOf("\xFF\xDA")),
                 original.mid(original.indexOf("\xFF\xDA")));
        // Compared in whole seconds, because file times may be stored with less precision than
        // QDateTime.
        QCOMPARE(QFileInfo(Path("edit.jpg")).lastModified().toSecsSinceEpoch(),
                 written.toSecsSinceEpoch());

        // A cleared box removes every comment.
        {
            TImageInfoDialog dialog(Subject("edit.jpg", TReadKind::Jpeg));
            dialog.CommentBox()->clear();
            dialog.reject();
        }
        for (const auto& segment : Segments(Read(Path("edit.jpg"))))
            QVERIFY(segment.first != 0xFE);
    }

    void OtherFilesShowBasicDataAndNeverWriteTheComment() {
        // A PNG file, and JPEG bytes under the picture-registry read kind; for both, EXIF, IPTC
        // and the comment are left alone.
        const struct {
            const char* Name;
            TBytes Bytes;
            TReadKind ReadKind;
        } cases[] = {
            {"plain.png",
             [] {
                 QBuffer buffer;
                 buffer.open(QIODevice::WriteOnly);
                 QImage(5, 4, QImage::Format_RGB32).save(&buffer, "PNG");
                 return buffer.data();
             }(),
             TReadKind::PictureRegistry},
            // JPEG content under a name that is not of the JPEG read kind.
            {"photo.jpe", Jpeg(Segment(0xFE, "kept")), TReadKind::PictureRegistry},
        };
        for (const auto& c : cases) {
            Write(Path(c.Name), c.Bytes);
            TImageInfoDialog dialog(Subject(c.Name, c.ReadKind));
            // Still the four Basic lines: file name, width, height and depth.
            QCOMPARE(dialog.BasicInfo()->Lines().size(), 4);
            QCOMPARE(dialog.BasicInfo()->Lines()[0], QStringLiteral("File name: ") + c.Name);
            QVERIFY(dialog.ExifInfo()->Lines().isEmpty());
            QVERIFY(dialog.IptcInfo()->Lines().isEmpty());
            QCOMPARE(CurrentPage(dialog), QStringLiteral("Basic"));
            QVERIFY(dialog.CommentBox()->isReadOnly()); // nothing typed there is kept
            dialog.CommentBox()->setPlainText(QStringLiteral("discarded"));
            dialog.reject();
            // The text typed into the read-only box is dropped, and the file keeps its bytes.
            QCOMPARE(Read(Path(c.Name)), c.Bytes);
        }
    }

    void MissingFileLeavesEveryPageEmpty() {
        // No file gives no lines at all, not even the Basic ones from the subject.
        TImageInfoDialog dialog(Subject("gone.jpg", TReadKind::Jpeg));
        QVERIFY(dialog.BasicInfo()->Lines().isEmpty());
        QVERIFY(dialog.ExifInfo()->Lines().isEmpty());
        QVERIFY(dialog.CommentBox()->toPlainText().isEmpty());
        QVERIFY(dialog.CommentBox()->isReadOnly());
        dialog.CommentBox()->setPlainText(QStringLiteral("nowhere to go"));
        dialog.reject();
        // Closing must not create the file.
        QVERIFY(!QFile::exists(Path("gone.jpg")));
    }

    void BrokenJpegRaisesItsError() {
        TBytes broken = Jpeg(Segment(0xFE, "note"));
        // Byte 2 is the 0xFF that opens the first segment after SOI. Zeroing it makes the
        // constructor throw, so QFAIL runs only if construction succeeds.
        broken[2] = 0x00; // the first segment does not start with 0xFF
        Write(Path("broken.jpg"), broken);
        try {
            TImageInfoDialog dialog(Subject("broken.jpg", TReadKind::Jpeg));
            QFAIL("accepted");
        } catch (const EInvalidJpegError& e) {
            QCOMPARE(QString::fromUtf8(e.what()),
                     Path("broken.jpg") + " is not a valid JPG file, or unknown JPG format");
        }
    }

    void MenuItemOpensTheDialogForTheDocument() {
        test::TWindowFixture fixture;
        const QString photo = fixture.Picture("shot.jpg");
        Write(photo, FullJpeg());
        // The menu item stays disabled until the feature is installed.
        QVERIFY(!fixture.window->Item(TMenuCommand::ImageInfo)->isEnabled());
        InstallImageInfo(*fixture.window, *fixture.document);
        QAction* item = fixture.window->Item(TMenuCommand::ImageInfo);
        QVERIFY(item->isEnabled());
        QCOMPARE(item->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_I));

        fixture.document->LoadFile(photo);
        // The size shown is the picture's in memory, as after a crop.
        fixture.document->AssignBitmap(TBitmap32(7, 5));
        QStringList basic;
        // Must be set before trigger(): trigger() blocks in the dialog's exec() until it closes.
        OnDialog([&](TImageInfoDialog* dialog) {
            basic = dialog->BasicInfo()->Lines();
            dialog->CommentBox()->setPlainText(QStringLiteral("from the window"));
            dialog->reject();
        });
        item->trigger();
        QCOMPARE(basic, QStringList({"File name: shot.jpg", "Width: 7", "Height: 5",
                                     "Bits per Pixel: " + fixture.document->DepthLabel}));
        QCOMPARE(ReadJPEGComment(photo.toStdString()), std::string("from the window"));

        // A write that fails when the dialog closes is shown, and the file is kept.
        OnDialog([&](TImageInfoDialog* dialog) {
            // The file is broken while the dialog is open, so only the write on close fails.
            TBytes broken = Read(photo);
            broken[2] = 0x00;
            Write(photo, broken);
            dialog->CommentBox()->setPlainText(QStringLiteral("cannot be written"));
            dialog->accept();
        });
        item->trigger();
        // The failure appears as exactly one message box under the window.
        const auto boxes = fixture.window->findChildren<QMessageBox*>();
        QCOMPARE(boxes.size(), 1);
        QVERIFY(boxes[0]->text().endsWith("is not a valid JPG file, or unknown JPG format"));
        // The zero byte is still there, so the failed write left the file as it was.
        QCOMPARE(uchar(Read(photo)[2]), uchar(0x00));
    }
};

QTEST_MAIN(ImageInfoDialogTest)
#include "ImageInfoDialogTest.moc"
