/*
 * Tests drive the tuning wizard through its own buttons and boxes, as a user would, and check what
 * it shows and returns against the library effects applied directly to the same pictures. Each
 * test builds a TWizard, which opens the form on a picture and collects its messages and errors in
 * lists instead of showing them. Pages are counted by stack index: 0 chooses the source, 1 and 2
 * are the TWAIN and RAW pages, and 3 to 8 run from Negative to Preview. An expected bitmap is
 * usually built stage by stage beside the wizard, so each page's result can be compared as it is
 * passed.
 */
#include "features/tuning_wizard/TuningWizard.h"

#include "imaging/effects/EffectRecipes.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/Resampler.h"
#include "platform/AlphaClipboard.h"
#include "ui/ModalDialogs.h"
#include "ui/features/effect_browser/DialogTestSupport.h"
#include "widgets/DialogArt.h"
#include "widgets/PreviewImage.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using namespace vz;
using namespace vz::test;

namespace {

// Size of the preview crop the wizard shows; PreviewOf and the clipboard, dirty and full-preview
// tests all crop to it.
constexpr int kCropWidth = 231;
constexpr int kCropHeight = 247;

// A wizard opened on `image` whose messages and errors are collected.
struct TWizard {
    // The two handlers are in place before InitFromImage runs, so nothing it reports escapes the
    // lists.
    explicit TWizard(const TBitmap32& image) : form(std::make_unique<TTuningWizard>()) {
        // These lambdas capture this, so a TWizard must stay where it was built for as long as its
        // form lives.
        form->ShowMessage = [this](const QString& m) { messages << m; };
        form->ShowError = [this](const QString& m) { errors << m; };
        form->InitFromImage(image);
    }
    TTuningWizard* operator->() const { return form.get(); }

    // Chooses a source as the user does, from the list.
    void ChooseSource(int index) const {
        // setCurrentIndex alone does not emit activated, so the signal is raised by hand to make
        // the wizard load the chosen source, as a choice from the list would.
        form->SourceBox()->setCurrentIndex(index);
        emit form->SourceBox()->activated(index);
    }
    // Each click is one page step; on the last page the same button is Finish.
    void Next(int times = 1) const {
        for (int i = 0; i < times; ++i)
            form->NextButton()->click();
    }
    // Stack index: 3 Negative, 4 Gamma, 5 Enhance, 6 Optimization, 7 Output, 8 Preview.
    int Page() const { return form->Pages()->currentIndex(); }
    // The preview crop of `result` with `page` applied, as the wizard should show it.
    TBitmap32 PreviewOf(const TBitmap32& result,
                        const std::function<void(TBitmap32&)>& page) const {
        // The crop is taken at the wizard's current pan before the page's effect runs, so the
        // expected preview is the effect applied to that crop alone.
        TBitmap32 crop = Crop(result, form->PanX(), form->PanY(), kCropWidth, kCropHeight);
        page(crop);
        return crop;
    }

    std::unique_ptr<TTuningWizard> form;
    QStringList messages, errors;
};

// Takes its own copy and returns it with the Negative page's inversion applied.
TBitmap32 Negated(TBitmap32 b) {
    WizardNegative(b, true);
    return b;
}

} // namespace

class TuningWizardTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after every test, so a picture copied to the clipboard does not outlive the test that
    // put it there.
    void cleanup() { QApplication::clipboard()->clear(); }

    // With the default source, index 0, one Next skips the TWAIN and RAW pages and lands on
    // Negative; Back from there goes straight to 0, where Back is off again.
    void defaultSourceGoesStraightToNegativeAndBack() {
        TWizard w(Picture(50, 40));
        QCOMPARE(w->windowTitle(), QStringLiteral("Tuning Wizard"));
        QCOMPARE(w->BannerLabel()->text(), QStringLiteral("Load From:"));
        QVERIFY(!w->BackButton()->isEnabled());
        w.Next();
        QCOMPARE(w.Page(), 3);
        QCOMPARE(w->BannerLabel()->text(), QStringLiteral("Negative Image:"));
        QVERIFY(w->BackButton()->isEnabled());
        w->BackButton()->click();
        QCOMPARE(w.Page(), 0);
        QCOMPARE(w->BannerLabel()->text(), QStringLiteral("Load From:"));
        QVERIFY(!w->BackButton()->isEnabled());
    }

    // Each row gives a source index, the page its Next leads to, and that page's banner.
    void sourcesRouteThroughTheirPages_data() {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("firstPage");
        QTest::addColumn<QString>("banner");
        QTest::newRow("TWAIN") << 1 << 1 << "Acquire (TWAIN):";
        QTest::newRow("RAW") << 2 << 2 << "RAW(Import) Options:";
    }
    // Only the current index is set here, without activated, so the route is taken from the index
    // when Next is clicked.
    void sourcesRouteThroughTheirPages() {
        QFETCH(int, source);
        QFETCH(int, firstPage);
        QFETCH(QString, banner);
        TWizard w(Picture(50, 40));
        w->SourceBox()->setCurrentIndex(source);
        w.Next();
        QCOMPARE(w.Page(), firstPage);
        QCOMPARE(w->BannerLabel()->text(), banner);
        w->BackButton()->click();
        QCOMPARE(w.Page(), 0);
        w.Next(2);
        QCOMPARE(w.Page(), 3);
        w->BackButton()->click(); // from "Negative" straight back to the source page
        QCOMPARE(w.Page(), 0);
        QVERIFY(!w->BackButton()->isEnabled());
    }

    // From Output, Next(2) reaches Preview and then clicks Finish; until that click the dialog's
    // result stays Rejected.
    void pagesBannersAndFinish() {
        TWizard w(Picture(50, 40));
        const QStringList banners{"Negative Image:", "Gamma Corection:", "Enhance Colors...",
                                  "Optimization...", "Output Style:",    "Preview:"};
        w.Next();
        for (int i = 0; i < banners.size(); ++i) {
            QCOMPARE(w.Page(), 3 + i);
            QCOMPARE(w->BannerLabel()->text(), banners[i]);
            QCOMPARE(w->NextButton()->text(), QString::fromLatin1(i == 5 ? "Finish" : "&Next >"));
            if (i < 5) w.Next();
        }
        w->BackButton()->click();
        QCOMPARE(w->NextButton()->text(), QStringLiteral("Next >"));
        QCOMPARE(w->result(), int(QDialog::Rejected));
        w.Next(2);
        QCOMPARE(w->result(), int(QDialog::Accepted));
    }

    // The preview is checked on the Gamma page before any gamma change, so it must show the
    // inversion alone.
    void invertThenUntouchedPagesGiveAnInvertedImageOnly() {
        const TBitmap32 image = Picture(120, 90);
        TWizard w(image);
        w.Next();
        w->InvertBox()->click();
        w.Next(); // Gamma, untouched
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(), w.PreviewOf(Negated(image), [](TBitmap32&) {}));
        w.Next(5); // through Enhance, Remove Noise, Output, Preview: Finish
        QCOMPARE(w->result(), int(QDialog::Accepted));
        VZ_COMPARE_BITMAPS(w->Result(), Negated(image));
    }

    // The picture is made large enough that the wizard applies Remove Noise behind a progress box,
    // which offered checks.
    void largePictureIsCorrectedBehindAProgressBoxThatCancels() {
        const TBitmap32 big = Picture(4000, 3000); // 12 MP
        TWizard w(big);
        w.Next(4); // to "Remove Noise"
        QCOMPARE(w.Page(), 6);
        w->RemoveNoiseBox()->click();
        w->OptimizeBox()->click();
        w->AntialiasBox()->click();
        w->HorizontalBox()->click();
        // Cancelled once its progress box shows: the wizard stays on the page and
        // the result is the picture as it was.
        bool offered = false;
        // The handler records whether the box came up with that label and cancels it through its
        // first push button.
        OnModal<QProgressDialog>([&](QProgressDialog* progress) {
            offered = progress->labelText() == "Applying the corrections to the picture...";
            progress->findChild<QPushButton*>()->click(); // "Cancel"
        });
        w.Next();
        QVERIFY(offered);
        QCOMPARE(w.Page(), 6);
        QVERIFY(w->Result() == big);
        QVERIFY(w.errors.isEmpty());

        // Run to its end it gives what the interface thread would.
        w.Next();
        QCOMPARE(w.Page(), 7);
        TBitmap32 expected = big;
        // The four trues match the four boxes clicked above; the result is built on the calling
        // thread as the reference.
        WizardRemoveNoise(expected, true, true, true, true);
        QVERIFY(w->Result() == expected);

        w.Next(); // "Output" untouched, to "Preview"
        QCOMPARE(w.Page(), 8);
        QVERIFY(w->Result() == expected);

        // Going back rebuilds the result through "Remove Noise" behind the box too:
        // cancelled, nothing moves; run to its end, the same result.
        offered = false;
        OnModal<QProgressDialog>([&](QProgressDialog* progress) {
            offered = true;
            progress->findChild<QPushButton*>()->click();
        });
        // Back from Preview rebuilds through Remove Noise; cancelled, the wizard stays on page 8
        // with the result unchanged, and the next Back, run to its end, lands on 7 with the same
        // result.
        w->BackButton()->click();
        QVERIFY(offered);
        QCOMPARE(w.Page(), 8);
        QVERIFY(w->Result() == expected);
        w->BackButton()->click();
        QCOMPARE(w.Page(), 7);
        QVERIFY(w->Result() == expected);
        QVERIFY(w.errors.isEmpty());
    }

    // The expected bitmap gains each page's effect only after that page's Next, matching the point
    // where the wizard applies it to its result.
    void everyPageRunsItsLibrarySequence() {
        const TBitmap32 image = Picture(300, 280);
        TWizard w(image);
        TBitmap32 expected = image;
        w.Next();

        w->InvertBox()->click();
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(),
                           w.PreviewOf(expected, [](TBitmap32& b) { WizardNegative(b, true); }));
        w.Next();
        WizardNegative(expected, true);
        VZ_COMPARE_BITMAPS(w->Result(), expected);

        // The bar counts thousandths: 1800 is shown as 1.8 and passed to GammaCorrection as 1.8.
        w->GammaBar()->setValue(1800);
        QCOMPARE(w->GammaField()->text(), QStringLiteral("1.8"));
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(),
                           w.PreviewOf(expected, [](TBitmap32& b) { GammaCorrection(b, 1.8); }));
        w.Next();
        GammaCorrection(expected, 1.8);
        VZ_COMPARE_BITMAPS(w->Result(), expected);

        w->HueBar()->setValue(4000);
        w->LightnessBar()->setValue(-1000);
        // Hue 4000 and lightness -1000 come from the bars; the other arguments are what the
        // untouched controls leave.
        const auto enhance = [](TBitmap32& b) { WizardEnhance(b, false, 4000, 255, -1000); };
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(), w.PreviewOf(expected, enhance));
        w.Next();
        enhance(expected);
        VZ_COMPARE_BITMAPS(w->Result(), expected);

        w->RemoveNoiseBox()->click();
        w->OptimizeBox()->click();
        w->AntialiasBox()->click();
        w->HorizontalBox()->click();
        const auto noise = [](TBitmap32& b) { WizardRemoveNoise(b, true, true, true, true); };
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(), w.PreviewOf(expected, noise));
        w.Next();
        noise(expected);
        VZ_COMPARE_BITMAPS(w->Result(), expected);

        // Button 1 of the style group gives GrayScale, as the expected call shows; button 2 gives
        // ClassicLook further down.
        w->PhotoStyleGroup()->button(1)->click();
        w.Next();
        WizardOutput(expected, TPhotoStyle::GrayScale);
        w.Next();
        QCOMPARE(w->result(), int(QDialog::Accepted));
        VZ_COMPARE_BITMAPS(w->Result(), expected);
    }

    // Going back rebuilds the result from the source through the pages before the one
    // returned to; passing them again keeps every page as last shown.
    void goingBackKeepsEveryPageAsLastShown() {
        const TBitmap32 image = Picture(100, 80);
        TWizard w(image);
        w.Next();
        w->InvertBox()->click();
        w.Next();
        w->GammaBar()->setValue(2000);
        w.Next();
        w->EnhanceButton()->click();
        w.Next();
        QCOMPARE(w.Page(), 6);

        TBitmap32 negGamma = Negated(image);
        GammaCorrection(negGamma, 2.0);
        // Back on Enhance the result holds only Negative and Gamma, while the preview still shows
        // the AutoEnhance chosen before leaving.
        w->BackButton()->click(); // to Enhance
        VZ_COMPARE_BITMAPS(w->Result(), negGamma);
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(), w.PreviewOf(negGamma, AutoEnhance));
        w->BackButton()->click(); // to Gamma
        VZ_COMPARE_BITMAPS(w->Result(), Negated(image));
        w->BackButton()->click(); // to Negative
        VZ_COMPARE_BITMAPS(w->Result(), image);

        // Three steps from Negative reach Optimization, past Enhance, so its kept AutoEnhance is
        // now part of the result.
        w.Next(3); // nothing touched on the way: each page as it was left
        TBitmap32 expected = negGamma;
        AutoEnhance(expected);
        VZ_COMPARE_BITMAPS(w->Result(), expected);
        w.Next(3);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        VZ_COMPARE_BITMAPS(w->Result(), expected);
    }

    // The gamma of 500, read as 0.5, was set and left by Back without Next, yet it is applied once
    // the page is passed.
    void aPageChangedBeforeGoingBackStillCounts() {
        const TBitmap32 image = Picture(100, 80);
        TWizard w(image);
        w.Next(2); // to Gamma, Negative untouched
        w->GammaBar()->setValue(500);
        w->BackButton()->click(); // left without "&Next >"
        w.Next();                 // Gamma again, not touched this time
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(),
                           w.PreviewOf(image, [](TBitmap32& b) { GammaCorrection(b, 0.5); }));
        w.Next(5);
        TBitmap32 expected = image;
        GammaCorrection(expected, 0.5);
        VZ_COMPARE_BITMAPS(w->Result(), expected);
    }

    // Dirty is set when the preview changes, by the first build, a box or a drag, and is cleared
    // by Next.
    void dirtyFollowsRefreshesAndApplications() {
        TWizard w(Picture(80, 60));
        QVERIFY(w->Dirty()); // the first preview
        w.Next();
        QVERIFY(!w->Dirty());
        w->InvertBox()->click();
        QVERIFY(w->Dirty());
        w.Next();
        QVERIFY(!w->Dirty());
        // The pan is the drag's distance: release (70, 50) minus press (40, 40) gives (30, 10).
        QTest::mousePress(w->Preview(), Qt::LeftButton, {}, QPoint(40, 40));
        QTest::mouseRelease(w->Preview(), Qt::LeftButton, {}, QPoint(70, 50));
        QVERIFY(w->Dirty());
        QCOMPARE(w->PanX(), 30);
        QCOMPARE(w->PanY(), 10);
        // The crop is of the inverted picture, because the result was already inverted when the
        // Negative page was passed.
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(),
                           Crop(Negated(Picture(80, 60)), 30, 10, kCropWidth, kCropHeight));
        w->BackButton()->click(); // leaves FDirty as it was
        QVERIFY(w->Dirty());
    }

    void classicLookGivesAWarmMonochrome() {
        const TBitmap32 image = Picture(64, 64);
        TWizard w(image);
        w.Next(5); // to Output
        QCOMPARE(w.Page(), 7);
        w->PhotoStyleGroup()->button(2)->click();
        w.Next(2);
        TBitmap32 expected = image;
        WizardOutput(expected, TPhotoStyle::ClassicLook);
        VZ_COMPARE_BITMAPS(w->Result(), expected);
        const TColor32 original = image.Pixel(20, 10);
        const THSL before = RGBToHSL(original);
        const THSL after = RGBToHSL(w->Result().Pixel(20, 10));
        // Whatever the original colour, the hue must be within 1.5 degrees of 24.7 and the
        // saturation near 0.076, while lightness rises by 2 × 3700 / 32767, about 0.226.
        QVERIFY2(qAbs(after.H * 360 - 24.7) < 1.5, qPrintable(QString::number(after.H * 360)));
        QVERIFY2(qAbs(after.S - 0.076) < 0.01, qPrintable(QString::number(after.S)));
        QVERIFY(qAbs(after.L - (before.L + 2 * 3700.0 / 32767)) < 0.01);
    }

    void clipboardSource() {
        const TBitmap32 image = Picture(60, 40);
        TWizard w(image);
        // Index 3 reads the clipboard; while it is empty the source stays the picture the wizard
        // was opened on.
        w.ChooseSource(3);
        QCOMPARE(w.messages, QStringList{"Clipboard is empty!"});
        VZ_COMPARE_BITMAPS(w->Source(), image);

        TBitmap32 pasted = Picture(30, 20);
        // One pixel with alpha 0 and one with alpha 128 check that transparency survives the
        // clipboard round trip.
        pasted.SetPixel(3, 4, Color32(1, 2, 3, 0));
        pasted.SetPixel(5, 6, Color32(200, 100, 50, 128));
        CopyBitmap32ToClipboard(pasted);
        w.ChooseSource(3);
        // A successful paste adds no message, so the count stays at the one from the empty try.
        QCOMPARE(w.messages.size(), 1);
        VZ_COMPARE_BITMAPS(w->Source(), pasted);
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(), Crop(pasted, 0, 0, kCropWidth, kCropHeight));
        w.Next();
        QCOMPARE(w.Page(), 3);
        w->InvertBox()->click();
        // Six clicks from Negative pass pages 4 to 8 and then Finish.
        w.Next(6);
        VZ_COMPARE_BITMAPS(w->Result(), Negated(pasted));

        // "This Image" gives the picture the wizard was opened on back.
        TWizard again(image);
        again.ChooseSource(3);
        again.ChooseSource(0);
        VZ_COMPARE_BITMAPS(again->Source(), image);
    }

    void scannerSource() {
        TWizard w(Picture(60, 40));
        w->SourceBox()->setCurrentIndex(1);
        w.Next();
        w->AcquireButton()->click();
        QCOMPARE(w.messages, QStringList{"Twain is not installed."});
        const TBitmap32 scanned = Picture(33, 22);
        // While AcquireImages is unset the wizard reports that TWAIN is missing; this hook hands
        // it a scan through TakeScannedImage instead.
        w->AcquireImages = [&scanned](TTuningWizard& wizard) { wizard.TakeScannedImage(scanned); };
        w->AcquireButton()->click();
        VZ_COMPARE_BITMAPS(w->Source(), scanned);
        // From the TWAIN page, one click reaches Negative, five more reach Preview and the seventh
        // is Finish.
        w.Next(7);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        VZ_COMPARE_BITMAPS(w->Result(), scanned);
    }

    void rawSource() {
        QTemporaryDir dir;
        const QString path = dir.filePath("shot.raw");
        // Two leading bytes, then 4 × 3 pixels of 3 bytes each, 36 in all, matching width 4,
        // height 3 and start 2 typed below.
        QByteArray bytes("HD");
        for (int i = 0; i < 4 * 3 * 3; ++i)
            bytes.append(char(i * 7));
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        TWizard w(Picture(60, 40));
        QString filter;
        w->AskOpenFileName = [&](const QString& f) {
            filter = f;
            return path;
        };
        w->SourceBox()->setCurrentIndex(2);
        w.Next();
        const std::pair<QLineEdit*, const char*> fields[] = {
            {w->RawWidthEdit(), "4"}, {w->RawHeightEdit(), "3"}, {w->RawStartEdit(), "2"}};
        for (const auto& [field, text] : fields) {
            // Selecting all before typing replaces the field's text, as a user typing over it
            // would.
            field->selectAll();
            QTest::keyClicks(field, text);
        }
        w->OpenRawButton()->click();
        QVERIFY(filter.contains("*.raw") && filter.contains("*.rgb"));
        QCOMPARE(w->RawFile(), path);
        // Reads the same file straight through TRawImage, as the reference for each layout and
        // flip.
        const auto read = [&](int layout, bool bottomUp) {
            TRawImage raw;
            raw.Width = 4;
            raw.Height = 3;
            raw.DataOffset = 2;
            raw.Layout = std::uint8_t(layout);
            raw.BottomUp = bottomUp;
            raw.LoadRaw(path.toStdString());
            return PictureToBitmap32(raw.Bitmap);
        };
        // The source is compared after each change, so every layout or flip change must reload the
        // file.
        VZ_COMPARE_BITMAPS(w->Source(), read(TRawImage::LayoutRGB, false));
        w->RawFormatGroup()->button(TRawImage::LayoutBGR)->click();
        VZ_COMPARE_BITMAPS(w->Source(), read(TRawImage::LayoutBGR, false));
        w->RawFlipBox()->click();
        VZ_COMPARE_BITMAPS(w->Source(), read(TRawImage::LayoutBGR, true));
        // A text that is not a whole number reads as 0.
        w->RawWidthEdit()->selectAll();
        QTest::keyClicks(w->RawWidthEdit(), "x");
        QVERIFY(w->Source().Empty());
        QVERIFY(w.errors.isEmpty());
        // Failures of the raw reader are shown.
        w->RawStartEdit()->selectAll();
        QTest::keyClicks(w->RawStartEdit(), "-5");
        // A negative start makes the reader fail; exactly one error is shown, and Next still moves
        // on to Negative.
        QCOMPARE(w.errors.size(), 1);
        w.Next();
        QCOMPARE(w.Page(), 3);
    }

    void fullPreviewShowsTheWholeResult() {
        const TBitmap32 image = Picture(400, 300);
        TWizard w(image);
        w.Next();
        w->InvertBox()->click();
        w.Next(5);
        QCOMPARE(w.Page(), 8);
        QVERIFY(w->Preview()->Fit());
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(), Negated(image));
        // Scaled to fit (Lanczos) and centred: 231 x 173 from row 37, the workspace
        // colour above and below.
        const TBitmap32 fitted = Resample(Negated(image), 231, 173, TResizeFilter::Lanczos);
        const QImage shown = w->Preview()->Shown();
        for (const QPoint p : {QPoint(0, 0), QPoint(230, 172), QPoint(100, 80)})
            QCOMPARE(shown.pixel(p + QPoint(0, 37)), fitted.Pixel(p.x(), p.y()));
        const QRgb workspace = w->palette().color(QPalette::Dark).rgb();
        QCOMPARE(shown.pixel(kCropWidth / 2, 2), workspace);
        QCOMPARE(shown.pixel(kCropWidth / 2, 37 + 173), workspace);
        // The box toggles the Preview page between the whole result fitted and the plain crop at
        // the pan.
        w->FullPreviewBox()->click();
        QVERIFY(!w->Preview()->Fit());
        VZ_COMPARE_BITMAPS(w->Preview()->Bitmap(),
                           Crop(Negated(image), 0, 0, kCropWidth, kCropHeight));
        w->FullPreviewBox()->click();
        // Leaving Preview while the box is off keeps the crop view, 231 pixels wide.
        w->BackButton()->click();
        QVERIFY(!w->Preview()->Fit());
        QCOMPARE(w->Preview()->Bitmap().Width(), kCropWidth);
    }

    void hueStripsAndEnhanceEnabling() {
        TWizard w(Picture(40, 40));
        w.Next(3);
        QCOMPARE(w.Page(), 5);
        QCOMPARE(w->HueStripLabel()->pixmap().size(), QSize(187, 6));
        // The strip is compared against HueStrip(186) shifted by the same amount through
        // HueSaturation.
        w->HueBar()->setValue(10922);
        TBitmap32 shifted = HueStrip(186);
        HueSaturation(shifted, 10922, 255, 0);
        VZ_COMPARE_BITMAPS(w->ShiftedHues(), shifted);
        // Red moves a sixth of a turn (about 60 degrees) to yellow.
        QVERIFY(GreenOf(w->ShiftedHues().Pixel(0, 0)) > 240 &&
                RedOf(w->ShiftedHues().Pixel(0, 0)) > 240);
        for (QWidget* c : std::initializer_list<QWidget*>{w->HslPanel(), w->HueBar(),
                                                          w->SaturationBar(), w->LightnessBar()})
            QVERIFY(c->isEnabled());
        // Choosing the automatic enhance disables the manual HSL controls, the hue label included;
        // Manual turns them back on.
        w->EnhanceButton()->click();
        for (QWidget* c : std::initializer_list<QWidget*>{
                 w->HslPanel(), w->HueBar(), w->SaturationBar(), w->LightnessBar(), w->HueLabel()})
            QVERIFY(!c->isEnabled());
        w->ManualButton()->click();
        QVERIFY(w->HueBar()->isEnabled());
    }

    void removeNoiseEnabling() {
        TWizard w(Picture(40, 40));
        // Antialias and Horizontal are available only while Remove Noise is ticked.
        QVERIFY(!w->AntialiasBox()->isEnabled());
        QVERIFY(!w->HorizontalBox()->isEnabled());
        w->RemoveNoiseBox()->click();
        QVERIFY(w->AntialiasBox()->isEnabled());
        QVERIFY(w->HorizontalBox()->isEnabled());
        w->AntialiasBox()->click();
        w->HorizontalBox()->click();
        // Unticking Remove Noise also unticks the two boxes that depend on it, not just disables
        // them.
        w->RemoveNoiseBox()->click();
        QVERIFY(!w->AntialiasBox()->isEnabled() && !w->AntialiasBox()->isChecked());
        QVERIFY(!w->HorizontalBox()->isEnabled() && !w->HorizontalBox()->isChecked());
    }

    void cancelEndsAtAnyPage() {
        TWizard w(Picture(40, 40));
        w.Next(2);
        // Cancel from Gamma, midway, rejects the dialog as well.
        w->CancelButton()->click();
        QCOMPARE(w->result(), int(QDialog::Rejected));
    }
};

// QTEST_MAIN builds the application that the widgets and clipboard need; the moc include follows
// because the test class is declared in this file.
QTEST_MAIN(TuningWizardTest)
#include "TuningWizardTest.moc"
