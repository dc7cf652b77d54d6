/*
 * Tests of TSaveOptionsDialog in both of its modes. In options mode the button reads "OK" and the
 * dialog only collects TSaveOptions; in save mode the button reads "Save" and the dialog also
 * writes the file of the page being shown. Each test opens the form through Open, which sets mode,
 * file name, write kind and picture in that order. It then drives the tabs, gauges, spin edits and
 * lists, and checks the title, the renamed target, the collected options, both preview images and
 * the written files. Helpers build a detailed grey picture with falling alpha, flatten pictures
 * into opaque QImages and measure the mean channel difference between two images.
 */
#include "features/save/SaveOptionsDialog.h"

#include "features/save/SavePreviewView.h"
#include "imaging/core/ImageError.h"
#include "imaging/files/FormatDispatcher.h"
#include "imaging/files/SaveOptionRules.h"
#include "widgets/DialogControls.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <cstdlib>
#include <filesystem>

using namespace vz;

namespace {

// A grey picture with detail in every 8 x 8 block, so that a coarse JPEG loses it
// (grey, so that chroma subsampling takes nothing from a fine one); its alpha falls
// from left to right.
TPicture Detailed(int width, int height, bool alpha = true) {
    TBitmap32 bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The grey level mixes x, y and their product so that neighbouring pixels differ. For
            // x = 2, y = 1 it is 74 + 91 + (2 % 17) * 11 = 187.
            const unsigned v = unsigned(x * 37 + y * 91 + (x * y) % 17 * 11) & 255;
            // Alpha falls from 255 at x = 0. For width 40, x = 39 gives 255 - 9945 / 40 = 7.
            bitmap.SetPixel(x, y, Color32(v, v, v, alpha ? 255 - x * 255 / width : 255));
        }
    return Bitmap32ToPicture(bitmap);
}

QImage Opaque(const TPicture& picture) {
    // Every alpha is forced to 255, so a comparison with the preview, which shows the picture over
    // white, ignores transparency.
    TBitmap32 bitmap = PictureToBitmap32(picture);
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            bitmap.SetPixel(x, y, WithAlpha(bitmap.Pixel(x, y), 255));
    // The QImage only wraps the bitmap's buffer with 4 bytes per pixel; copy() gives it its own
    // pixels before the bitmap is destroyed on return.
    return QImage(reinterpret_cast<const uchar*>(bitmap.Bits()), bitmap.Width(), bitmap.Height(),
                  bitmap.Width() * 4, QImage::Format_ARGB32)
        .copy();
}

double MeanDifference(const QImage& a, const QImage& b) {
    long long sum = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
        }
    // The sum covers red, green and blue only, so the result is the mean absolute difference per
    // channel. b must be at least as large as a.
    return double(sum) / (3.0 * a.width() * a.height());
}

// The form as the program opens it.
void Open(TSaveOptionsDialog& form, bool save, const std::string& name, TWriteKind kind,
          const TPicture& picture) {
    // Mode, name, kind and then picture: the picture arrives last, once the page it is previewed
    // on is known.
    form.SetSaveMode(save);
    form.SetFileName(name);
    form.SetWriteKind(kind);
    form.SetPicture(picture);
}

} // namespace

class SaveOptionsDialogTest : public QObject {
    Q_OBJECT
private slots:
    void DefaultsTitleAndModes();
    void AdaCorrectionsShowInTheLists();
    void GaugesAndSpinEditsMoveTogether();
    void PageChangeRenamesTheTarget();
    void OptionsModeHandsOverTheVisitedPage();
    void PreviewRoundTrips();
    void DraggingMovesThePreview();
    void SaveModeWritesTheFileOfThePage();
    void WriterErrorReachesTheCaller();
};

void SaveOptionsDialogTest::DefaultsTitleAndModes() {
    TSaveOptionsDialog form;
    // True selects save mode, which the "Save" button text below confirms.
    Open(form, true, "/pics/x.ada", TWriteKind::Ada, Detailed(40, 30));
    QCOMPARE(form.windowTitle(), QStringLiteral("Save Options"));
    QCOMPARE(form.TitleLabel()->text(),
             QStringLiteral("ADA - Trevosk Advanced Image - /pics/x.ada"));
    QCOMPARE(form.SaveButton()->text(), QStringLiteral("Save"));
    QCOMPARE(form.Pages()->count(), 4);
    for (int i = 0; i < 4; ++i)
        QCOMPARE(form.Pages()->tabText(i), QStringList({"ADA", "JPEG", "JPEG2000", "TIFF"}).at(i));
    QVERIFY(form.AdaAlphaBox()->isChecked());
    QCOMPARE(form.AdaModelBox()->currentText(), QStringLiteral("YCbCr"));
    QCOMPARE(form.AdaCodecBox()->currentText(), QStringLiteral("JPEG"));
    QCOMPARE(form.AdaChannelSizeBox()->currentText(), QStringLiteral("8 bit (24 bit RGB)"));
    QCOMPARE(form.AdaJpegFactorBar()->value(), 90);
    QCOMPARE(form.AdaJpegFactorSpin()->value(), 90);
    QCOMPARE(form.JpegFactorBar()->value(), 90);
    // The JPEG 2000 gauge runs 21 times finer than its spin edit, so gauge 756 corresponds to spin
    // 36.
    QCOMPARE(form.Jpeg2000FactorBar()->value(), 756);
    QCOMPARE(form.Jpeg2000FactorSpin()->value(), 36);
    QCOMPARE(form.TiffCompressionGroup()->checkedButton()->text(), QStringLiteral("LZW"));
    QVERIFY(form.TiffAlphaBox()->isChecked());

    // Each kind shows its page and title; kinds without options leave the page.
    const struct {
        TWriteKind Kind;
        int Page;
        const char* Title;
    } kinds[] = {{TWriteKind::Jpeg, 1, "JPEG - JFIF Compliant"},
                 {TWriteKind::Jpeg2000, 2, "JP2 - JPEG 2000"},
                 {TWriteKind::Tiff, 3, "TIFF - Tagged Image File Format"},
                 {TWriteKind::Png, 3, "TIFF - Tagged Image File Format"},
                 {TWriteKind::Ada, 0, "ADA - Trevosk Advanced Image"}};
    // The rows run in order on one form. The Png row expects page 3 only because the Tiff row
    // before it left the form there.
    for (const auto& k : kinds) {
        form.SetWriteKind(k.Kind);
        QCOMPARE(form.Pages()->currentIndex(), k.Page);
        QCOMPARE(form.TitleLabel()->text(), QString(k.Title) + " - /pics/x.ada");
        QCOMPARE(form.FileName(), std::string("/pics/x.ada")); // SetWriteKind renames nothing
    }
    form.SetSaveMode(false);
    QCOMPARE(form.SaveButton()->text(), QStringLiteral("OK"));
}

void SaveOptionsDialogTest::AdaCorrectionsShowInTheLists() {
    // Model, codec, channel size chosen -> the lists after the next preview or save.
    const struct {
        const char* Model;
        const char* Codec;
        const char* Size;
        const char* ModelAfter;
        const char* SizeAfter;
    } cases[] = {
        {"CMYK", "Standard", "16 bit (48 bit RGB)", "CMYK", "8 bit (24 bit RGB)"},
        {"RGB", "JPEG", "8 bit (24 bit RGB)", "YCbCr", "8 bit (24 bit RGB)"},
        {"RGB", "JPEG", "32 bit (96 bit RGB)", "YCbCr", "8 bit (24 bit RGB)"},
        {"CMY", "Huffman", "32 bit (96 bit RGB)", "CMY", "32 bit (96 bit RGB)"},
        {"RGB", "Standard", "16 bit (48 bit RGB)", "RGB", "16 bit (48 bit RGB)"},
        {"Gray Scale", "Huffman", "32 bit (96 bit RGB)", "Gray Scale", "8 bit (24 bit RGB)"},
    };
    // Each case gets a fresh form, so corrections from one case cannot carry into the next.
    for (const auto& c : cases) {
        TSaveOptionsDialog form;
        Open(form, false, "x.ada", TWriteKind::Ada, Detailed(20, 20));
        form.AdaModelBox()->setCurrentText(c.Model);
        form.AdaCodecBox()->setCurrentText(c.Codec);
        form.AdaChannelSizeBox()->setCurrentText(c.Size);
        // Setting the lists alone triggers no correction.
        QCOMPARE(form.AdaModelBox()->currentText(), QString(c.Model)); // nothing yet
        // A click on a list refreshes the preview, which collects the options.
        emit form.AdaCodecBox()->activated(form.AdaCodecBox()->currentIndex());
        QCOMPARE(form.AdaModelBox()->currentText(), QString(c.ModelAfter));
        QCOMPARE(form.AdaChannelSizeBox()->currentText(), QString(c.SizeAfter));
        const TAdaChoice choice = AdaChoiceOf(form.SaveOptions());
        // The stored model number is the list index plus one. The codecs map to 5 for JPEG, 3 for
        // Huffman and 2 for Standard.
        QCOMPARE(choice.Model, form.AdaModelBox()->currentIndex() + 1);
        QCOMPARE(choice.Codec, QString(c.Codec) == "JPEG"      ? 5
                               : QString(c.Codec) == "Huffman" ? 3
                                                               : 2);
        QCOMPARE(choice.ChannelSize, QString(c.SizeAfter).startsWith("8")    ? 8
                                     : QString(c.SizeAfter).startsWith("16") ? 16
                                                                             : 32);
    }
}

void SaveOptionsDialogTest::GaugesAndSpinEditsMoveTogether() {
    TSaveOptionsDialog form;
    Open(form, false, "x.jp2", TWriteKind::Jpeg2000, Detailed(20, 20));
    // The default gauge position 756 is written as the rate 756 / 10000 = "0.0756".
    QCOMPARE(form.SaveOptions().Jpeg2000Rate, std::string("0.0756"));

    // J2K: (gauge position set, or spin value typed) -> gauge, spin, rate text.
    const struct {
        int Gauge;
        int Spin;
        int GaugeAfter;
        int SpinAfter;
        const char* Rate;
    } cases[] = {
        {2100, -1, 2100, 100, "0.21"}, {-1, 1, 21, 1, "0.0021"},
        {-1, 0, 21, 0, "0.0021"}, // the gauge keeps its minimum
        {760, -1, 760, 36, "0.076"},   {-1, 50, 1050, 50, "0.105"},
        {5000, -1, 2100, 100, "0.21"},
    };
    // The cases run in order on the same form, and -1 means "leave this control alone". Spin 50
    // gives gauge 50 * 21 = 1050 and rate "0.105". Gauge 760 gives spin 760 / 21 = 36 and rate
    // "0.076". Gauge 5000 is clamped to 2100, which is spin 100.
    for (const auto& c : cases) {
        if (c.Gauge >= 0) form.Jpeg2000FactorBar()->setValue(c.Gauge);
        if (c.Spin >= 0) form.Jpeg2000FactorSpin()->setValue(c.Spin);
        QCOMPARE(form.Jpeg2000FactorBar()->value(), c.GaugeAfter);
        QCOMPARE(form.Jpeg2000FactorSpin()->value(), c.SpinAfter);
        QCOMPARE(form.SaveOptions().Jpeg2000Rate, std::string(c.Rate));
    }
    QCOMPARE(form.Jpeg2000FactorBar()->minimum(), 21);
    QCOMPARE(form.Jpeg2000FactorBar()->maximum(), 2100);

    // JPEG and ADA quality pairs: one to one; an emptied spin edit is light red and
    // changes nothing.
    for (auto [gauge, spin] : {std::pair{form.JpegFactorBar(), form.JpegFactorSpin()},
                               std::pair{form.AdaJpegFactorBar(), form.AdaJpegFactorSpin()}}) {
        gauge->setValue(33);
        QCOMPARE(spin->value(), 33);
        spin->setValue(71);
        QCOMPARE(gauge->value(), 71);
        // The user deletes the number.
        spin->selectAll();
        // After selectAll, Backspace empties the text while value() still holds 71, which is why
        // the gauge keeps that value.
        QTest::keyClick(spin, Qt::Key_Backspace);
        QVERIFY(spin->cleanText().isEmpty());
        QCOMPARE(spin->palette().color(QPalette::Base), EmptyFieldColor());
        QCOMPARE(gauge->value(), 71);
        spin->setValue(12);
        // Setting a value again restores the normal colour and moves the gauge once more.
        QVERIFY(spin->palette().color(QPalette::Base) != EmptyFieldColor());
        QCOMPARE(gauge->value(), 12);
        QCOMPARE(gauge->minimum(), 0);
        QCOMPARE(gauge->maximum(), 100);
    }
}

void SaveOptionsDialogTest::PageChangeRenamesTheTarget() {
    TSaveOptionsDialog form;
    Open(form, true, "/pics/x.tiff", TWriteKind::Tiff, Detailed(20, 20));
    // The form opens on the page that matches the write kind.
    QCOMPARE(form.Pages()->currentIndex(), int(TSaveOptionsDialog::kPageTiff));
    QCOMPARE(form.FileName(), std::string("/pics/x.tiff"));
    const struct {
        int Page;
        const char* Name;
        TWriteKind Kind;
    } visits[] = {{1, "/pics/x.jpg", TWriteKind::Jpeg},
                  {3, "/pics/x.tif", TWriteKind::Tiff},
                  {0, "/pics/x.ada", TWriteKind::Ada},
                  {2, "/pics/x.jp2", TWriteKind::Jpeg2000}};
    // Each page change swaps only the extension of the current name. After ".jpg" the original
    // ".tiff" is not restored: the TIFF page yields ".tif".
    for (const auto& v : visits) {
        form.Pages()->setCurrentIndex(v.Page);
        QCOMPARE(form.FileName(), std::string(v.Name));
        QCOMPARE(form.WriteKind(), v.Kind);
        QVERIFY(form.TitleLabel()->text().endsWith(QString(" - ") + v.Name));
    }
    // A folder with a dot and a name without extension.
    TSaveOptionsDialog other;
    // Only the last path component counts, so "/my.pics/photo" gains ".ada" instead of having
    // ".pics/photo" treated as an extension.
    Open(other, true, "/my.pics/photo", TWriteKind::Jpeg, Detailed(4, 4));
    other.Pages()->setCurrentIndex(0);
    QCOMPARE(other.FileName(), std::string("/my.pics/photo.ada"));
}

void SaveOptionsDialogTest::OptionsModeHandsOverTheVisitedPage() {
    QTemporaryDir folder;
    const std::string name = (folder.path() + "/x.ada").toStdString();
    TSaveOptionsDialog form;
    Open(form, false, name, TWriteKind::Ada, Detailed(20, 20));
    form.AdaJpegFactorBar()->setValue(20); // on a page that is left
    form.Pages()->setCurrentIndex(TSaveOptionsDialog::kPageJpeg);
    form.JpegFactorBar()->setValue(40);
    form.JpegProgressiveBox()->setChecked(true);
    // Button 0 is "None", which the options report as compression 1; unchecking alpha sets
    // TiffWithoutAlpha.
    form.TiffCompressionGroup()->button(0)->setChecked(true);
    form.TiffAlphaBox()->setChecked(false);
    QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const TSaveOptions options = form.SaveOptions();
    QCOMPARE(int(options.JpegQuality), 40);
    QVERIFY(options.JpegProgressive);
    QCOMPARE(options.TiffCompression, 1u);
    QVERIFY(options.TiffWithoutAlpha);
    // The options collected for the final result have Preview unset, unlike those collected for a
    // preview refresh.
    QVERIFY(!options.Preview);
    // The pages not shown give the dialog's defaults.
    QCOMPARE(options.Jpeg2000Rate, std::string("0.0756"));
    QVERIFY(AdaChoiceOf(options) == TAdaChoice{});
    QVERIFY(options.AdaAlpha);
    // Options mode writes nothing.
    QVERIFY(QDir(folder.path()).isEmpty());
}

void SaveOptionsDialogTest::PreviewRoundTrips() {
    const TPicture picture = Detailed(300, 200);
    const QImage original = Opaque(picture).copy(0, 0, 205, 161);
    TSaveOptionsDialog form;
    Open(form, false, "x.jpg", TWriteKind::Jpeg, picture);
    // The preview window is 205 x 161 even though the picture is 300 x 200.
    QCOMPARE(form.SourcePreview()->Image().size(), QSize(205, 161));
    // The source view: the picture over white at (0, 0).
    const QRgb corner = form.SourcePreview()->Image().pixel(0, 0);
    const TColor32 first = PicturePixel(picture, 0, 0);
    // At x = 0 alpha is 255, so the pixel blended over white keeps its own red value.
    QCOMPARE(qRed(corner), int(RedOf(first)));

    // Each gauge move refreshes the result preview. Quality 5 must differ from the source by more
    // than 8 per channel on average; quality 100 must stay under 2.
    form.JpegFactorBar()->setValue(5);
    const QImage coarse = form.ResultPreview()->Image();
    form.JpegFactorBar()->setValue(100);
    const QImage fine = form.ResultPreview()->Image();
    QCOMPARE(coarse.size(), QSize(205, 161));
    QVERIFY2(MeanDifference(coarse, form.SourcePreview()->Image()) > 8.0,
             qPrintable(QString::number(MeanDifference(coarse, form.SourcePreview()->Image()))));
    QVERIFY2(MeanDifference(fine, form.SourcePreview()->Image()) < 2.0,
             qPrintable(QString::number(MeanDifference(fine, form.SourcePreview()->Image()))));

    // ADA: lossless Huffman gives the source back; JPEG 2000 and TIFF are blank.
    form.Pages()->setCurrentIndex(TSaveOptionsDialog::kPageAda);
    form.AdaModelBox()->setCurrentText("RGB");
    form.AdaCodecBox()->setCurrentText("Huffman");
    emit form.AdaCodecBox()->activated(form.AdaCodecBox()->currentIndex());
    // RGB with Huffman coding is lossless, so the result matches the source exactly.
    QCOMPARE(form.ResultPreview()->Image(), form.SourcePreview()->Image());
    for (int page : {int(TSaveOptionsDialog::kPageJpeg2000), int(TSaveOptionsDialog::kPageTiff)}) {
        form.Pages()->setCurrentIndex(page);
        // The JPEG 2000 and TIFF pages show no result image, but the source image stays.
        QVERIFY(form.ResultPreview()->Image().isNull());
        QVERIFY(!form.SourcePreview()->Image().isNull());
    }
    Q_UNUSED(original);
}

void SaveOptionsDialogTest::DraggingMovesThePreview() {
    const TPicture picture = Detailed(300, 200);
    TSaveOptionsDialog form;
    Open(form, false, "x.jpg", TWriteKind::Jpeg, picture);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A drag from (60, 50) to (20, 30) moves the offset by (-40, -20). The second drag, from (10,
    // 10) to (5, 12), adds (-5, 2), giving (-45, -18). Both views share one offset.
    QTest::mousePress(form.SourcePreview(), Qt::LeftButton, {}, QPoint(60, 50));
    QTest::mouseRelease(form.SourcePreview(), Qt::LeftButton, {}, QPoint(20, 30));
    QCOMPARE(form.PreviewOffset(), QPoint(-40, -20));
    QTest::mousePress(form.ResultPreview(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseRelease(form.ResultPreview(), Qt::LeftButton, {}, QPoint(5, 12));
    QCOMPARE(form.PreviewOffset(), QPoint(-45, -18));
    // The window now starts at picture pixel (45, 18), blended over white.
    const TColor32 expected = PicturePixel(picture, 45, 18);
    const unsigned a = AlphaOf(expected);
    const QRgb shown = form.SourcePreview()->Image().pixel(0, 0);
    // At x = 45 the alpha is 255 - 45 * 255 / 300 = 217. The green value is blended over white and
    // rounded by adding 127 before the division.
    QCOMPARE(qGreen(shown), int((GreenOf(expected) * a + 255 * (255 - a) + 127) / 255));
    // The result follows the source.
    QVERIFY(MeanDifference(form.ResultPreview()->Image(), form.SourcePreview()->Image()) < 6.0);
}

void SaveOptionsDialogTest::SaveModeWritesTheFileOfThePage() {
    QTemporaryDir folder;
    const TPicture picture = Detailed(64, 48);
    const TPicture opaque = Detailed(64, 48, false);
    // Pressing "Save" at once writes the name as given, in the page's format.
    {
        TSaveOptionsDialog form;
        const std::string name = (folder.path() + "/x.tiff").toStdString();
        // The opaque picture is used so that the exact comparison after reloading does not depend
        // on how alpha is stored.
        Open(form, true, name, TWriteKind::Tiff, opaque);
        QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // RethrowWriteError raises any error the writer stored, so a failed write surfaces here
        // rather than as an odd file.
        form.RethrowWriteError();
        TFormatDispatcher images;
        TBitmap32 back;
        QVERIFY(LoadBitmap32(images, name, back));
        QCOMPARE(back, PictureToBitmap32(opaque)); // LZW: exact
    }
    // Visiting the JPEG page writes x.jpg with that page's quality.
    {
        TSaveOptionsDialog form;
        Open(form, true, (folder.path() + "/y.ada").toStdString(), TWriteKind::Ada, picture);
        form.Pages()->setCurrentIndex(TSaveOptionsDialog::kPageJpeg);
        form.JpegFactorBar()->setValue(10);
        QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
        form.RethrowWriteError();
        // The page change renamed the target, so only y.jpg exists.
        QVERIFY(!QFile::exists(folder.path() + "/y.ada"));
        TFormatDispatcher images;
        QVERIFY(images.LoadImage((folder.path() + "/y.jpg").toStdString()));
        QCOMPARE(images.Picture.Width, 64);
    }
    // ADA with its alpha channel.
    {
        TSaveOptionsDialog form;
        const std::string name = (folder.path() + "/z.ada").toStdString();
        // RGB with Huffman coding is lossless and keeps alpha, so the reloaded bitmap must equal
        // the picture including its transparency.
        Open(form, true, name, TWriteKind::Ada, picture);
        form.AdaCodecBox()->setCurrentText("Huffman");
        form.AdaModelBox()->setCurrentText("RGB");
        QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
        form.RethrowWriteError();
        TFormatDispatcher images;
        TBitmap32 back;
        QVERIFY(LoadBitmap32(images, name, back));
        QCOMPARE(back, PictureToBitmap32(picture));
    }
    // A page change onto a name that exists asks first: "No" keeps the dialog open
    // and the file as it was, "Yes" replaces it. The name handed in is not asked again.
    {
        const QString existing = folder.path() + "/r.jpg";
        QFile file(existing);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("keep me");
        file.close();
        // The same existing file is used for both answers: "No" must leave its 7 bytes ("keep me")
        // untouched, and "Yes" must replace them.
        for (const bool answer : {false, true}) {
            TSaveOptionsDialog form;
            QStringList asked;
            form.ConfirmReplace = [&](const QString& name) {
                asked.append(name);
                return answer;
            };
            Open(form, true, (folder.path() + "/r.tif").toStdString(), TWriteKind::Tiff, opaque);
            form.Pages()->setCurrentIndex(TSaveOptionsDialog::kPageJpeg);
            QTest::mouseClick(form.SaveButton(), Qt::LeftButton);
            form.RethrowWriteError();
            QCOMPARE(asked, QStringList({existing}));
            QCOMPARE(form.result(), answer ? int(QDialog::Accepted) : int(QDialog::Rejected));
            QCOMPARE(QFileInfo(existing).size() == 7, !answer);
        }
        TSaveOptionsDialog same;
        bool asked = false;
        // The name handed in is taken as already confirmed, so the hook never runs for it.
        same.ConfirmReplace = [&](const QString&) { return asked = true; };
        Open(same, true, existing.toStdString(), TWriteKind::Jpeg, opaque);
        QTest::mouseClick(same.SaveButton(), Qt::LeftButton);
        QVERIFY(!asked);
        QCOMPARE(same.result(), int(QDialog::Accepted));
    }
    // Cancel writes nothing.
    {
        // Cancel rejects the dialog in save mode without writing anything.
        TSaveOptionsDialog form;
        Open(form, true, (folder.path() + "/c.jpg").toStdString(), TWriteKind::Jpeg, picture);
        QTest::mouseClick(form.CancelButton(), Qt::LeftButton);
        QCOMPARE(form.result(), int(QDialog::Rejected));
        QVERIFY(!QFile::exists(folder.path() + "/c.jpg"));
    }
}

void SaveOptionsDialogTest::WriterErrorReachesTheCaller() {
    QTemporaryDir folder;
    const std::string name = (folder.path() + "/missing/x.jpg").toStdString();
    QString seen;
    // The zero-delay timer fires once the modal dialog's event loop is running; it records the
    // button text and presses Save.
    QTimer::singleShot(0, [&] {
        auto* form = qobject_cast<TSaveOptionsDialog*>(QApplication::activeModalWidget());
        if (!form) return;
        seen = form->SaveButton()->text();
        form->SaveButton()->click();
    });
    bool raised = false;
    try {
        // The target folder does not exist, so the write fails and its EImageError propagates out
        // of ShowSaveOptionsDialog to this caller.
        ShowSaveOptionsDialog(name, TWriteKind::Jpeg, Detailed(8, 8), nullptr);
    } catch (const EImageError& error) {
        raised = true;
        QVERIFY(!std::string(error.what()).empty());
    }
    QCOMPARE(seen, QStringLiteral("Save"));
    QVERIFY(raised);
    // A failed write leaves no file behind.
    QVERIFY(!std::filesystem::exists(name));
}

QTEST_MAIN(SaveOptionsDialogTest)
#include "SaveOptionsDialogTest.moc"
