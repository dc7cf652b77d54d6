/*
 * Drives the effect browser dialog through its own widgets and checks what it shows and commits
 * against direct calls to the imaging library. Each test builds a TBrowser, which gives a dialog a
 * settings file in a temporary folder, loads a picture made by Picture and selects an effect page.
 * The test then moves bars, types into fields, clicks, or sends mouse and wheel events. It
 * compares the preview bitmaps with a Crop of the picture run through the same library function,
 * and compares Result() after "OK" with that function run on the whole picture. EffectCases pairs
 * control settings with library calls so one data-driven test covers most pages, while the other
 * tests cover commit rules, panning, zoom, linked fields, colour pickers, resizing, settings and
 * edge-case pictures.
 */
#include "features/effect_browser/EffectBrowserDialog.h"

#include "imaging/core/Random.h"
#include "imaging/effects/EffectRecipes.h"
#include "imaging/effects/NeighbourFilters.h"
#include "imaging/effects/PixelEffects.h"
#include "imaging/effects/Resampler.h"
#include "imaging/effects/Rotate.h"
#include "imaging/effects/TentBlur.h"
#include "imaging/effects/UserFilter.h"
#include "settings/Settings.h"
#include "ui/ModalDialogs.h"
#include "ui/features/effect_browser/DialogTestSupport.h"
#include "widgets/ColorSwatch.h"
#include "widgets/DialogControls.h"
#include "widgets/PalettePicture.h"
#include "widgets/PreviewImage.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

using namespace vz;
using namespace vz::test;

namespace {

// Size of the bitmap held by each preview. Pictures up to 226 x 186 fit inside it whole, and the
// rest of the crop is then transparent white. Larger pictures such as 300 x 200 fill the crop's
// width and height and show only their top-left part.
constexpr int kCropWidth = 226;
constexpr int kCropHeight = 186;

// A browser on its own settings store, opened on `image` and effect `effect` as the
// document opens it.
struct TBrowser {
    // Members are built in declaration order, so the temporary folder exists before the settings
    // store takes a path inside it, and the store exists before the dialog receives its address.
    // Destruction runs the other way: the dialog first, then the store, then the folder.
    explicit TBrowser(const TBitmap32& image, int effect = 0)
        : settings(TKeyStore(dir.filePath("registry.ini"))),
          form(std::make_unique<TEffectBrowserDialog>(&settings)) {
        // Installed before InitFromImage and SelectEffect so that any message raised while opening
        // is already collected. The lambda holds `this`, so messages land in this object's
        // `errors` list.
        form->ShowError = [this](const QString& message) { errors << message; };
        // Opening order as the document uses it: picture first, then the effect, so the first
        // preview is built from the loaded picture.
        form->InitFromImage(image);
        form->SelectEffect(effect);
    }
    // Both operators forward to the owned dialog, so a test can write `b->OkButton()` or `*b` as
    // if it held the dialog itself.
    TEffectBrowserDialog& operator*() const { return *form; }
    TEffectBrowserDialog* operator->() const { return form.get(); }

    // Must stay the first member, because the initialiser of `settings` reads its path.
    QTemporaryDir dir;
    TSettings settings;
    std::unique_ptr<TEffectBrowserDialog> form;
    // Every text passed to ShowError, in order. Tests expect it to be empty on success and to hold
    // exactly the expected messages on failure.
    QStringList errors;
};

// Replaces the text of a number field as typed.
void Type(QWidget* field, const QString& text) {
    // Selecting the whole text first lets the single Backspace below clear the field entirely
    // instead of deleting one character.
    if (auto* spin = qobject_cast<QAbstractSpinBox*>(field)) spin->selectAll();
    if (auto* edit = qobject_cast<QLineEdit*>(field)) edit->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    // With an empty `text` nothing is typed, which leaves the field blank. Several tests use this
    // to reach the empty-field state.
    QTest::keyClicks(field, text);
}

using TControls = std::function<void(TEffectBrowserDialog&)>;
using TLibrary = std::function<void(TBitmap32&)>;

// A control setting of each effect and what the library does with it.
struct TEffectCase {
    // Row label shown by QtTest for the data-driven test.
    const char* Name;
    // Index of the effect in the list; the same number selects the page.
    int Effect;
    // Moves the dialog's controls to the values under test; it may do nothing, which tests the
    // page's opening values.
    TControls Set;
    // Applies, in place, the library call those control values should produce. The same callable
    // runs on the crop for the preview and on the whole picture for the commit.
    TLibrary Run;
};

// A fresh vector is built on every call. The data function stores only the index, and the test
// function calls this again and picks the same index, so the order of entries must not depend on
// anything but this list.
std::vector<TEffectCase> EffectCases() {
    return {
        {"brightness & contrast", 0,
         [](TEffectBrowserDialog& f) {
             // Brightness and contrast bar values reach the library unchanged: bar 5000 and bar
             // -60 become arguments 5000 and -60.
             f.BrightnessBar()->setValue(5000);
             f.ContrastBar()->setValue(-60);
         },
         [](TBitmap32& b) { BrightnessContrast(b, 5000, -60); }},
        {"color transform", 1,
         [](TEffectBrowserDialog& f) {
             // Each click toggles a box on from its opening state, matching Swap and Posterize set
             // to true below.
             f.SwapBox()->click();
             f.PosterizeBox()->click();
             f.PosterizeBar()->setValue(40);
             f.SolarizeBar()->setValue(90); // without its box it does nothing
         },
         [](TBitmap32& b) {
             TColorTransform t;
             t.Swap = true;
             t.Posterize = true;
             t.PosterizeLevel = 40;
             ColorTransform(b, t);
         }},
        {"gamma", 2, [](TEffectBrowserDialog& f) { f.GammaBar()->setValue(2300); },
         [](TBitmap32& b) { GammaCorrection(b, 2.3); }},
        {"hsl", 3,
         [](TEffectBrowserDialog& f) {
             f.HueBar()->setValue(-9000);
             f.SaturationBar()->setValue(4000);
             f.LightnessBar()->setValue(-2000);
         },
         [](TBitmap32& b) { HueSaturation(b, -9000, 4000, -2000); }},
        {"rgb", 4,
         [](TEffectBrowserDialog& f) {
             // The green bar is left at its opening value, which reaches the library as 0.
             f.RedBar()->setValue(100);
             f.BlueBar()->setValue(-70);
         },
         [](TBitmap32& b) { ColorChannels(b, 100, 0, -70); }},
        {"sepia", 5, [](TEffectBrowserDialog&) {}, [](TBitmap32& b) { Sepia(b); }},
        {"blur standard", 7,
         [](TEffectBrowserDialog& f) { f.AntialiasingBox()->setCurrentIndex(3); },
         [](TBitmap32& b) { Convolve5x5(b, Kernel5Entry(5)); }},
        {"blur gaussian", 7,
         [](TEffectBrowserDialog& f) {
             f.BlurPages()->setCurrentIndex(1);
             // The Gaussian bar is read in hundredths: bar 250 becomes radius 2.5.
             f.GaussianBar()->setValue(250);
         },
         [](TBitmap32& b) { TentBlur(b, 2.5f); }},
        {"blur split", 7,
         [](TEffectBrowserDialog& f) {
             f.BlurPages()->setCurrentIndex(2);
             f.SplitBar()->setValue(9);
         },
         [](TBitmap32& b) { SplitBlur(b, 9); }},
        {"despeckle", 8,
         [](TEffectBrowserDialog& f) {
             // The value box must be ticked first, because the bar and the features box stay
             // disabled without it (see despeckleEnabling).
             f.DespeckleValueBox()->click();
             f.DespeckleBar()->setValue(60);
             f.FeaturesBox()->click();
             f.AntialiasBox()->click();
         },
         [](TBitmap32& b) { DespeckleBrowser(b, 60, false, true); }},
        {"sharpen", 9, [](TEffectBrowserDialog&) {},
         [](TBitmap32& b) { Convolve3x3(b, Kernel3Entry(3)); }},
        {"glow", 11, [](TEffectBrowserDialog& f) { f.GlowBox()->setCurrentIndex(0); },
         [](TBitmap32& b) { Convolve5x5(b, Kernel5Entry(1)); }},
        {"edges", 12, [](TEffectBrowserDialog& f) { f.EdgesBox()->setCurrentIndex(5); },
         [](TBitmap32& b) { Convolve3x3(b, Kernel3Entry(12)); }},
        {"emboss classic", 13, [](TEffectBrowserDialog&) {},
         [](TBitmap32& b) { EmbossClassic(b); }},
        {"emboss color", 13, [](TEffectBrowserDialog& f) { f.EmbossBox()->setCurrentIndex(1); },
         [](TBitmap32& b) { Convolve3x3(b, Kernel3Entry(5)); }},
        {"mosaic", 14, [](TEffectBrowserDialog& f) { f.MosaicBar()->setValue(7); },
         [](TBitmap32& b) { Mosaic(b, 7); }},
        {"vibrate", 15, [](TEffectBrowserDialog&) {},
         [](TBitmap32& b) { Convolve5x5(b, Kernel5Entry(3)); }},
        {"resize page does nothing", 16,
         [](TEffectBrowserDialog& f) { f.WidthSpin()->setValue(10); }, [](TBitmap32&) {}},
        {"rotate free", 17,
         [](TEffectBrowserDialog& f) {
             // After setting the angle to 30 and clicking these two controls, the dialog is
             // expected to hand the library exactly the settings written on the Run side.
             f.AngleSpin()->setValue(30);
             f.LeftButton()->click();
             f.TransparentBox()->click();
         },
         [](TBitmap32& b) {
             RotateImage(b, {TRotateKind::Free, 30, false, false, 0xFFFFFFFF});
         }},
        {"rotate 270", 17, [](TEffectBrowserDialog& f) { f.RotationGroup()->button(3)->click(); },
         [](TBitmap32& b) { Rotate270(b); }},
        {"flip vertical", 17,
         [](TEffectBrowserDialog& f) { f.RotationGroup()->button(5)->click(); },
         [](TBitmap32& b) { FlipVertical(b); }},
    };
}

} // namespace

// Each private slot is one test, and a slot whose name ends in _data supplies the rows for the
// slot of the same name without that suffix.
class EffectBrowserDialogTest : public QObject {
    Q_OBJECT

private slots:
    void largeCommitRunsBehindAProgressBoxThatCancels() {
        // A long blur, cancelled once its progress box shows: nothing changes and
        // the browser stays open. The picture is large enough (20 MP) that the blur
        // outlasts the box's delay on any machine.
        const TBitmap32 huge = Picture(5000, 4000);
        // Effect 7 is the blur page. Index 1 of its inner pages is the Gaussian blur, as in the
        // case table.
        TBrowser cancelled(huge, 7);
        cancelled->BlurPages()->setCurrentIndex(1);
        cancelled->GaussianBar()->setValue(10000); // radius 100
        bool offered = false;
        // The handler must be registered before "OK" is clicked. The click does not return until
        // the commit ends or is cancelled, so the progress box has to be answered from inside this
        // handler.
        vz::test::OnModal<QProgressDialog>([&](QProgressDialog* progress) {
            offered = progress->labelText() == "Applying the effect to the picture...";
            progress->findChild<QPushButton*>()->click(); // "Cancel"
        });
        // Counts `accepted` signals. It is expected to stay at zero, because a cancelled commit
        // keeps the dialog open.
        QSignalSpy declined(cancelled.form.get(), &QDialog::accepted);
        cancelled->OkButton()->click();
        QVERIFY(offered);
        QCOMPARE(declined.count(), 0);
        // The committed picture compares equal to the untouched input, so the cancelled commit
        // left the result unchanged.
        QVERIFY(cancelled->Result() == huge);
        QCOMPARE(cancelled->windowTitle(), QStringLiteral("Effect Browser"));

        // A short one on a large picture (5 MP) runs to its end with the same result as
        // on the interface thread.
        const TBitmap32 big = Picture(2500, 2000);
        TBrowser b(big, 7);
        b->BlurPages()->setCurrentIndex(1);
        QSignalSpy accepted(b.form.get(), &QDialog::accepted);
        // Bar 150 gives radius 1.5, the value passed to TentBlur below.
        b->GaussianBar()->setValue(150);
        b->OkButton()->click();
        // One `accepted` signal shows the commit finished and closed the dialog without being
        // cancelled.
        QCOMPARE(accepted.count(), 1);
        TBitmap32 expected = big;
        TentBlur(expected, 1.5f);
        // The same blur run directly on the test thread must give the identical bitmap, pixel for
        // pixel.
        QVERIFY(b->Result() == expected);
        QVERIFY(b.errors.isEmpty());
    }

    void opensOnTheGivenEffectWithItsPage() {
        TBrowser b(Picture(40, 30), 12);
        QCOMPARE(b->windowTitle(), QStringLiteral("Effect Browser"));
        // The effect number given on opening drives three things together: the stored index, the
        // list row and the stacked page.
        QCOMPARE(b->EffectIndex(), 12);
        QCOMPARE(b->EffectList()->currentRow(), 12);
        QCOMPARE(b->Pages()->currentIndex(), 12);
        QCOMPARE(b->EffectList()->item(0)->text(), QStringLiteral("Brightness & Contrast"));
        QCOMPARE(b->Pages()->currentWidget()->findChild<QLabel*>("Title")->text(),
                 QStringLiteral("Edges (32 bit)"));
        // A doubled ampersand is the Qt escape for one literal "&" in a button label, so the box
        // reads "Change & Apply".
        QCOMPARE(b->ChangeAndApplyBox()->text(), QStringLiteral("Change && Apply"));
        QCOMPARE(b->EdgesBox()->currentText(), QStringLiteral("Edge Enhance (3x3)"));
        QCOMPARE(b->AntialiasingBox()->currentText(), QStringLiteral("Classic Blur (3x3)"));
        QCOMPARE(b->VibrateBox()->currentText(), QStringLiteral("Vibrate Classic (5x5)"));
        QCOMPARE(b->ResizeFilterBox()->currentText(), QStringLiteral("Lanczos"));
        // Nothing is committed by opening.
        QVERIFY(b->Result() == Picture(40, 30));
    }

    // The preview is the library's effect on the crop, and "OK" commits exactly the
    // library's effect on the whole image.
    void previewAndOkRunTheLibrary_data() {
        // The only column is an index into EffectCases; each row is named after the case.
        QTest::addColumn<int>("row");
        const auto cases = EffectCases();
        for (int i = 0; i < int(cases.size()); ++i)
            QTest::newRow(cases[std::size_t(i)].Name) << i;
    }
    void previewAndOkRunTheLibrary() {
        QFETCH(int, row);
        // The case is copied, so its callables outlive the temporary vector.
        const TEffectCase c = EffectCases()[std::size_t(row)];
        const TBitmap32 image = Picture(300, 200);
        TBrowser b(image, c.Effect);
        // No refresh call follows, so each control change in Set must already have updated the
        // result preview before it is read below.
        c.Set(*b);

        // Panned to (0, 0), and the 300 x 200 picture covers the whole 226 x 186 crop, so the
        // expected crop has no transparent border.
        const TBitmap32 crop = Crop(image, 0, 0, kCropWidth, kCropHeight);
        VZ_COMPARE_BITMAPS(b->SourcePreview()->Bitmap(), crop);
        TBitmap32 expectedPreview = crop;
        c.Run(expectedPreview);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expectedPreview);

        // `result()` is QDialog's accept or reject code, while `Result()` is the committed bitmap.
        b->OkButton()->click();
        QCOMPARE(b->result(), int(QDialog::Accepted));
        TBitmap32 expected = image;
        c.Run(expected);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
        QVERIFY(b.errors.isEmpty());
    }

    void filmGrainCommitsTheLibraryGrain() {
        const TBitmap32 image = Picture(60, 50);
        TBrowser b(image, 10);
        b->ColorNoiseButton()->click();
        // The generator is seeded before the bar moves, so the noise drawn for the preview comes
        // from seed 77.
        SetRandomSeed(77);
        b->NoiseBar()->setValue(40);
        // The preview took its draws first, then "OK" refreshes once more before the commit.
        TBitmap32 crop = Crop(image, 0, 0, kCropWidth, kCropHeight);
        // Seeding again and running the same call on a fresh crop reproduces the preview's draws
        // exactly.
        SetRandomSeed(77);
        FilmGrain(crop, false, 40);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), crop);
        // Generator state after the preview. "OK" starts from this state.
        const std::uint32_t seed = RandomSeed();
        b->OkButton()->click();
        SetRandomSeed(seed);
        // The preview refreshed by "OK" consumes its draws before the commit does. Running this
        // scratch crop first advances the generator by the same amount, so the whole-picture grain
        // below draws what the commit drew.
        TBitmap32 scratch = Crop(image, 0, 0, kCropWidth, kCropHeight);
        FilmGrain(scratch, false, 40);
        TBitmap32 expected = image;
        FilmGrain(expected, false, 40);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
    }

    void listClickWithoutChangeAndApplyDropsTheEffectLeft() {
        const TBitmap32 image = Picture(80, 60);
        TBrowser b(image, 0);
        // Without "Change && Apply", switching rows drops this setting: the next row's effect is
        // applied to the original picture.
        b->BrightnessBar()->setValue(9000);
        b->EffectList()->setCurrentRow(5); // Sepia
        QCOMPARE(b->EffectIndex(), 5);
        QVERIFY(b->Result() == image); // nothing committed
        // Only the effect on the current row, Sepia, is committed, and it is applied to the
        // picture as opened.
        b->OkButton()->click();
        TBitmap32 expected = image;
        Sepia(expected);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
        // The dropped settings stay on their page.
        QCOMPARE(b->BrightnessBar()->value(), 9000);
    }

    void droppedSettingsApplyWhenTheEffectIsCommittedLater() {
        const TBitmap32 image = Picture(80, 60);
        TBrowser b(image, 0);
        b->BrightnessBar()->setValue(9000);
        b->EffectList()->setCurrentRow(5);
        // Back on row 0, the bar still reads 9000, so "OK" commits brightness 9000 with contrast
        // at its opening value of 0.
        b->EffectList()->setCurrentRow(0);
        b->OkButton()->click();
        TBitmap32 expected = image;
        BrightnessContrast(expected, 9000, 0);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
    }

    void changeAndApplyCommitsEveryEffectInTheOrderVisited() {
        const TBitmap32 image = Picture(80, 60);
        TBrowser b(image, 0);
        // With this box ticked, each row change first commits the current effect into the working
        // picture. Later effects and previews then start from that committed picture.
        b->ChangeAndApplyBox()->click();
        b->BrightnessBar()->setValue(6000);
        b->EffectList()->setCurrentRow(5); // commits brightness
        TBitmap32 expected = image;
        BrightnessContrast(expected, 6000, 0);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
        // The preview now shows Sepia over the committed brightness.
        TBitmap32 preview = Crop(expected, 0, 0, kCropWidth, kCropHeight);
        Sepia(preview);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), preview);

        // This switch commits Sepia on top of the brightness; gamma, set next with bar 2000 (2.0),
        // is committed by "OK".
        b->EffectList()->setCurrentRow(2); // commits sepia
        b->GammaBar()->setValue(2000);
        b->OkButton()->click(); // commits gamma
        // Expected is built in the order visited: brightness 6000, then Sepia, then gamma 2.0.
        Sepia(expected);
        GammaCorrection(expected, 2.0);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
    }

    void aRealClickOnTheListCommits() {
        const TBitmap32 image = Picture(50, 40);
        TBrowser b(image, 0);
        b->ChangeAndApplyBox()->setChecked(true);
        b->BrightnessBar()->setValue(-7000);
        // The dialog must be shown and exposed before visualItemRect returns real geometry for the
        // mouse click.
        b->show();
        QVERIFY(QTest::qWaitForWindowExposed(b.form.get()));
        QListWidget* list = b->EffectList();
        const QRect item = list->visualItemRect(list->item(3));
        // A real mouse click on the list viewport goes through the same row-change path as
        // setCurrentRow, so it commits the brightness too.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
        QCOMPARE(b->EffectIndex(), 3);
        TBitmap32 expected = image;
        BrightnessContrast(expected, -7000, 0);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
    }

    void defaultRevertsTheImage_data() {
        // Whether "Default" also puts the sliders back to their opening values.
        QTest::addColumn<bool>("sliders");
        QTest::newRow("with Sliders") << true;
        QTest::newRow("without Sliders") << false;
    }
    void defaultRevertsTheImage() {
        QFETCH(bool, sliders);
        const TBitmap32 image = Picture(70, 50);
        TBrowser b(image, 3);
        // Set before any change, so the setting is in force when "Default" is clicked.
        b->ResetSlidersBox()->setChecked(sliders);
        b->ChangeAndApplyBox()->setChecked(true);
        b->HueBar()->setValue(3000);
        // Row 1 is the colour transform page; with "Change && Apply" ticked, leaving the HSL page
        // commits the hue shift.
        b->EffectList()->setCurrentRow(1); // commits the hue shift
        // Checks that a commit happened, so the later comparison proves "Default" reverted it.
        QVERIFY(!(b->Result() == image));
        b->GrayBox()->click();
        b->PosterizeBar()->setValue(30);
        b->GaussianBar()->setValue(400);
        b->GammaBar()->setValue(2500);
        b->DespeckleBar()->setValue(80);
        b->EdgesBox()->setCurrentIndex(4);
        b->AngleSpin()->setValue(45);

        // The picture is restored whatever the box says; the box decides only the sliders.
        b->DefaultButton()->click();
        VZ_COMPARE_BITMAPS(b->Result(), image);
        VZ_COMPARE_BITMAPS(b->SourcePreview()->Bitmap(),
                           Crop(image, 0, 0, kCropWidth, kCropHeight));
        // Opening values when reset: hue 0, posterize 1, Gaussian bar 1, which the field shows as
        // 0.01, gamma bar 1000, shown as "1", and despeckle 25.
        QCOMPARE(b->HueBar()->value(), sliders ? 0 : 3000);
        QCOMPARE(b->PosterizeBar()->value(), sliders ? 1 : 30);
        QCOMPARE(b->GaussianBar()->value(), sliders ? 1 : 400);
        QCOMPARE(b->GaussianSpin()->value(), sliders ? 0.01 : 4.0);
        QCOMPARE(b->GammaBar()->value(), sliders ? 1000 : 2500);
        QCOMPARE(b->GammaField()->text(), sliders ? QStringLiteral("1") : QStringLiteral("2.5"));
        QCOMPARE(b->DespeckleBar()->value(), sliders ? 25 : 80);
        // Boxes, lists and the Rotate fields are never reset.
        QVERIFY(b->GrayBox()->isChecked());
        QCOMPARE(b->EdgesBox()->currentIndex(), 4);
        QCOMPARE(b->AngleSpin()->value(), 45.0);
        // The preview shows the effect with the controls as they now are.
        TBitmap32 preview = Crop(image, 0, 0, kCropWidth, kCropHeight);
        // The current page is the colour transform, so the preview carries the gray box, which was
        // never reset, and the posterize level left by "Default".
        TColorTransform t;
        t.Gray = true;
        t.PosterizeLevel = sliders ? 1 : 30;
        ColorTransform(preview, t);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), preview);
    }

    void dragPansBothPreviews() {
        const TBitmap32 image = Picture(300, 250);
        TBrowser b(image, 9);
        // The pan equals release minus press: (60 - 10, 30 - 20) = (50, 20). Dragging either
        // preview moves both.
        QTest::mousePress(b->ResultPreview(), Qt::LeftButton, {}, QPoint(10, 10));
        QTest::mouseRelease(b->ResultPreview(), Qt::LeftButton, {}, QPoint(60, 30));
        QCOMPARE(b->PanX(), 50);
        QCOMPARE(b->PanY(), 20);
        const TBitmap32 crop = Crop(image, 50, 20, kCropWidth, kCropHeight);
        VZ_COMPARE_BITMAPS(b->SourcePreview()->Bitmap(), crop);
        // With the picture's corner at x 50, column 49 of the crop lies left of the picture and
        // keeps the transparent-white fill.
        QCOMPARE(b->SourcePreview()->Bitmap().Pixel(49, 100), 0x00FFFFFFu);
        QCOMPARE(b->SourcePreview()->Bitmap().Pixel(50, 20), image.Pixel(0, 0));
        TBitmap32 expected = crop;
        // Effect 9 is sharpen, so the result preview is the sharpen kernel run on the panned crop.
        Convolve3x3(expected, Kernel3Entry(3));
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);
        // A drag the other way shows the rest of the picture.
        QTest::mousePress(b->SourcePreview(), Qt::LeftButton, {}, QPoint(200, 150));
        // This drag moves by (20 - 200, 40 - 150) = (-180, -110), taking the pan from (50, 20) to
        // (-130, -90), so the crop starts 130 columns and 90 rows into the picture.
        QTest::mouseRelease(b->SourcePreview(), Qt::LeftButton, {}, QPoint(20, 40));
        VZ_COMPARE_BITMAPS(b->SourcePreview()->Bitmap(),
                           Crop(image, -130, -90, kCropWidth, kCropHeight));
    }

    void wheelScalesBothPreviews() {
        TBrowser b(Picture(300, 250), 0);
        auto wheel = [&](int delta) {
            QWheelEvent event(QPointF(5, 5), QPointF(5, 5), QPoint(), QPoint(0, delta),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            // Sent to the dialog itself rather than to a preview, and both previews change, so the
            // dialog applies one scale to both.
            QApplication::sendEvent(b.form.get(), &event);
        };
        // One notch of 120 raises the scale by 0.2: 1.0 becomes 1.2.
        wheel(120);
        QCOMPARE(b->SourcePreview()->Scale(), 1.2);
        QCOMPARE(b->ResultPreview()->Scale(), 1.2);
        // Five notches down give 1.2 - 5 x 0.2 = 0.2. The checks below use a tolerance because
        // repeated subtraction of 0.2 is not exact in doubles.
        for (int i = 0; i < 5; ++i)
            wheel(-120);
        QVERIFY(qAbs(b->SourcePreview()->Scale() - 0.2) < 1e-9);
        wheel(-120); // 0.2 - 0.2 is not above 0.01
        QVERIFY(qAbs(b->SourcePreview()->Scale() - 0.2) < 1e-9);
        QVERIFY(qAbs(b->ResultPreview()->Scale() - 0.2) < 1e-9);
        // The crop keeps the size of the control whatever the display scale.
        QCOMPARE(b->SourcePreview()->Bitmap().Width(), kCropWidth);
        // At scale 0.2 the display shows the crop shrunk about the centre, white around it.
        const QImage shown = b->SourcePreview()->Shown();
        // Pixel (2, 2) lies in the white margin around the shrunken crop.
        QCOMPARE(shown.pixel(2, 2), qRgb(255, 255, 255));
    }

    void gammaFieldAndCurve() {
        TBrowser b(Picture(20, 20), 2);
        // The field shows the bar in thousandths with trailing zeros dropped: 1000 gives "1" and
        // 1500 gives "1.5".
        QCOMPARE(b->GammaField()->text(), QStringLiteral("1"));
        b->GammaBar()->setValue(1500);
        QCOMPARE(b->GammaField()->text(), QStringLiteral("1.5"));
        b->GammaBar()->setValue(2000);
        const QImage curve = b->GammaCurveLabel()->pixmap().toImage();
        // The curve is 128 pixels square with y increasing downwards, so level 0 sits at row 127
        // and the top level at row 0.
        QCOMPARE(curve.size(), QSize(128, 128));
        const QRgb black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);
        QCOMPARE(curve.pixel(0, 127), black);
        QCOMPARE(curve.pixel(127, 0), black);
        // Column 64 stands for input level 128; the output level is halved in the same way to find
        // its row.
        QCOMPARE(curve.pixel(64, 127 - GammaLevel(128, 2.0) / 2), black); // 64 -> y 95
        QCOMPARE(curve.pixel(64, 63), white); // where gamma 1 would pass
        QCOMPARE(curve.pixel(5, 5), white);
    }

    void barAndFieldPairs() {
        const TBitmap32 image = Picture(300, 200);
        TBrowser b(image, 7);
        b->BlurPages()->setCurrentIndex(2);
        b->SplitBar()->setValue(12);
        // The split bar and its field hold the same integer in both directions.
        QCOMPARE(b->SplitSpin()->value(), 12);
        Type(b->SplitSpin(), "33");
        QCOMPARE(b->SplitBar()->value(), 33);
        TBitmap32 expected = Crop(image, 0, 0, kCropWidth, kCropHeight);
        SplitBlur(expected, 33);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);

        // An emptied field turns light red and changes nothing; a valid one turns back.
        Type(b->SplitSpin(), "");
        QCOMPARE(b->SplitSpin()->palette().color(QPalette::Base), EmptyFieldColor());
        QCOMPARE(b->SplitBar()->value(), 33);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);
        // Typing into the blank field makes it valid again: the mark goes and the bar follows.
        QTest::keyClicks(b->SplitSpin(), "5");
        QVERIFY(b->SplitSpin()->palette().color(QPalette::Base) != EmptyFieldColor());
        QCOMPARE(b->SplitBar()->value(), 5);

        b->BlurPages()->setCurrentIndex(1);
        b->GaussianBar()->setValue(250);
        // The Gaussian field shows the bar divided by 100, and typing 3.14 sets the bar to 314.
        QCOMPARE(b->GaussianSpin()->value(), 2.5);
        Type(b->GaussianSpin(), "3.14");
        QCOMPARE(b->GaussianBar()->value(), 314);
        expected = Crop(image, 0, 0, kCropWidth, kCropHeight);
        TentBlur(expected, 3.14f);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);

        // Without this tick the despeckle field is disabled and cannot take the typed keys.
        b->DespeckleValueBox()->click();
        b->DespeckleBar()->setValue(70);
        QCOMPARE(b->DespeckleSpin()->value(), 70);
        Type(b->DespeckleSpin(), "12");
        QCOMPARE(b->DespeckleBar()->value(), 12);
        Type(b->DespeckleSpin(), "");
        QCOMPARE(b->DespeckleSpin()->palette().color(QPalette::Base), EmptyFieldColor());
        QCOMPARE(b->DespeckleBar()->value(), 12);
        // Moving the bar fills the emptied field again.
        b->DespeckleBar()->setValue(13);
        QCOMPARE(b->DespeckleSpin()->text(), QStringLiteral("13"));
        QVERIFY(b->DespeckleSpin()->palette().color(QPalette::Base) != EmptyFieldColor());
    }

    void despeckleEnabling() {
        const TBitmap32 image = Picture(120, 100);
        TBrowser b(image, 8);
        // The six controls that "Set Value" enables and disables together.
        const QList<QWidget*> valueControls{b->DespeckleBar(),        b->DespeckleSpin(),
                                            b->DespeckleMinLabel(),   b->DespeckleMaxLabel(),
                                            b->DespeckleValueLabel(), b->FeaturesBox()};
        for (QWidget* w : valueControls)
            QVERIFY(!w->isEnabled());
        // The antialias and horizontal boxes need both "Set Value" and the features box ticked
        // before they are enabled.
        QVERIFY(!b->AntialiasBox()->isEnabled());
        // Without "Set Value" the bar is not read: the threshold is 25.
        b->DespeckleBar()->setValue(90);
        TBitmap32 expected = Crop(image, 0, 0, kCropWidth, kCropHeight);
        // Threshold 25 despite the bar at 90, with the horizontal and antialias flags both false.
        DespeckleBrowser(expected, 25, false, false);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);

        b->DespeckleValueBox()->click();
        for (QWidget* w : valueControls)
            QVERIFY(w->isEnabled());
        QVERIFY(!b->AntialiasBox()->isEnabled());
        QVERIFY(!b->HorizontalBox()->isEnabled());
        b->FeaturesBox()->click();
        QVERIFY(b->AntialiasBox()->isEnabled());
        QVERIFY(b->HorizontalBox()->isEnabled());
        b->HorizontalBox()->click();
        // Unticking "Set Value" disables the horizontal box again but leaves its tick in place.
        b->DespeckleValueBox()->click();
        QVERIFY(!b->HorizontalBox()->isEnabled());
        QVERIFY(b->HorizontalBox()->isChecked());
        // Disabled, it still counts.
        expected = Crop(image, 0, 0, kCropWidth, kCropHeight);
        // The threshold falls back to 25, and the horizontal flag, now true, still reaches the
        // library.
        DespeckleBrowser(expected, 25, true, false);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);
    }

    void glassSatinWithoutColourShowsIdenticalPreviews() {
        TBrowser b(Picture(200, 150), 6);
        // -1 stands for no tint chosen. The field then shows white, and the result preview equals
        // the source.
        QCOMPARE(b->TintColorValue(), -1);
        QCOMPARE(b->HtmlColorEdit()->text(), QStringLiteral("#FFFFFF"));
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), b->SourcePreview()->Bitmap());
    }

    void typedHtmlColourTintsTheImage() {
        const TBitmap32 image = Picture(200, 150);
        TBrowser b(image, 6);
        b->HtmlColorEdit()->clear();
        QTest::keyClicks(b->HtmlColorEdit(), "FF0000");
        // A "#" is put in front of the typed digits.
        QCOMPARE(b->HtmlColorEdit()->text(), QStringLiteral("#FF0000"));
        QCOMPARE(b->TintSwatch()->Color(), QColor(255, 0, 0));
        // The stored value puts the HTML bytes in reverse order: #FF0000 becomes 0x0000FF, #0080FF
        // becomes 0xFF8000 and (10, 20, 30) becomes 0x1E140A.
        QCOMPARE(b->TintColorValue(), 0x0000FF);
        const TBitmap32& dst = b->ResultPreview()->Bitmap();
        // The 200 x 150 picture lies inside the 226 x 186 crop, so every sampled point exists in
        // both bitmaps. Each preview pixel keeps only the top two bytes of the source pixel.
        for (int y = 0; y < image.Height(); y += 7)
            for (int x = 0; x < image.Width(); x += 5)
                QCOMPARE(dst.Pixel(x, y), image.Pixel(x, y) & 0xFFFF0000u);
        b->OkButton()->click();
        TBitmap32 expected = image;
        // The commit passes the colour with a full top byte, the form these tests pass for each
        // tint.
        GlassSatin(expected, 0xFFFF0000u);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
    }

    void nonHexadecimalColourIsAnErrorAndKeepsTheColour() {
        TBrowser b(Picture(50, 50), 6);
        b->HtmlColorEdit()->clear();
        QTest::keyClicks(b->HtmlColorEdit(), "#00FF00");
        QCOMPARE(b->TintSwatch()->Color(), QColor(0, 255, 0));
        b->HtmlColorEdit()->clear();
        QTest::keyClicks(b->HtmlColorEdit(), "#GG0000");
        // One bad text gives one message, which names the offending characters.
        QCOMPARE(b.errors.size(), 1);
        QVERIFY2(b.errors[0].contains("GG"), qPrintable(b.errors[0]));
        // A rejected text keeps the last valid colour on the swatch.
        QCOMPARE(b->TintSwatch()->Color(), QColor(0, 255, 0));
    }

    void colourDialogSetsTheTintFromEitherSwatch() {
        const TBitmap32 image = Picture(100, 80);
        TBrowser b(image, 6);
        std::optional<QColor> answer;
        QColor offered;
        // This hook replaces the colour dialog. It records the colour offered and returns
        // `answer`; an empty answer acts as a cancel.
        b->AskColor = [&](const QColor& initial) {
            offered = initial;
            return answer;
        };
        QTest::mouseClick(b->TintSwatch(), Qt::LeftButton);
        // A cancelled choice leaves the tint unset.
        QCOMPARE(b->TintColorValue(), -1); // cancelled
        answer = QColor(0, 128, 255);
        QTest::mouseClick(b->TintSwatch(), Qt::LeftButton);
        // With no tint chosen, the dialog is offered white.
        QCOMPARE(offered, QColor(Qt::white));
        QCOMPARE(b->TintColorValue(), 0xFF8000);
        QCOMPARE(b->HtmlColorEdit()->text(), QStringLiteral("#0080FF"));
        TBitmap32 expected = Crop(image, 0, 0, kCropWidth, kCropHeight);
        GlassSatin(expected, 0xFF0080FFu);
        VZ_COMPARE_BITMAPS(b->ResultPreview()->Bitmap(), expected);

        // The Rotate page's background swatch runs the same handler.
        answer = QColor(10, 20, 30);
        // Choosing here updates the background swatch and also the tint value, its field and the
        // tint swatch.
        QTest::mouseClick(b->BackgroundSwatch(), Qt::LeftButton);
        QCOMPARE(b->BackgroundSwatch()->Color(), QColor(10, 20, 30));
        QCOMPARE(b->TintColorValue(), 0x1E140A);
        QCOMPARE(b->HtmlColorEdit()->text(), QStringLiteral("#0A141E"));
        QCOMPARE(b->TintSwatch()->Color(), QColor(10, 20, 30));
    }

    void paletteFollowsThePointerUntilClicked() {
        TBrowser b(Picture(100, 80), 6);
        TPalettePicture* palette = b->ColorPalette();
        const QPoint top(57, 30), bottom(57, 83);
        auto move = [&](QPoint at) {
            QMouseEvent event(QEvent::MouseMove, at, palette->mapToGlobal(at), Qt::NoButton,
                              Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(palette, &event);
        };
        auto pixelColour = [&](QPoint at) {
            const TColor32 p = palette->PixelAt(at);
            return QColor(RedOf(p), GreenOf(p), BlueOf(p));
        };
        // Red at the top, cyan at the bottom of the disc.
        QVERIFY(pixelColour(top).red() > 200 && pixelColour(top).green() < 100);
        QVERIFY(pixelColour(bottom).red() < 100 && pixelColour(bottom).blue() > 200);
        // Outside the disc the palette is fully transparent; row 113 is its gray rim and row 112
        // is already opaque.
        QCOMPARE(AlphaOf(palette->PixelAt(QPoint(1, 1))), 0u);
        QCOMPARE(palette->PixelAt(QPoint(57, 113)), 0xFF808080u); // the gray edge
        QCOMPARE(AlphaOf(palette->PixelAt(QPoint(57, 112))), 255u);
        // Yellow-green to the left, blue-magenta to the right.
        QVERIFY(pixelColour(QPoint(20, 57)).green() > 200 &&
                pixelColour(QPoint(20, 57)).blue() < 150);
        QVERIFY(pixelColour(QPoint(94, 57)).blue() > 200 &&
                pixelColour(QPoint(94, 57)).green() < 150);

        const QPointF at(top);
        // Entering the palette sets the cross cursor, which marks that the colour follows the
        // pointer.
        QEnterEvent enter(at, at, palette->mapToGlobal(at));
        QApplication::sendEvent(palette, &enter);
        QCOMPARE(palette->cursor().shape(), Qt::CrossCursor);
        move(top);
        QCOMPARE(b->TintSwatch()->Color(), pixelColour(top));
        QCOMPARE(b->HtmlColorEdit()->text(), HtmlColorText(pixelColour(top)));
        // Hovering only previews a colour in the swatch and field; the stored tint stays unset
        // until a click.
        QCOMPARE(b->TintColorValue(), -1); // picked, not chosen yet
        move(QPoint(1, 1));                // outside the disc: the colour stays
        QCOMPARE(b->TintSwatch()->Color(), pixelColour(top));

        // A left press chooses the colour, stores it and freezes the palette with an arrow cursor;
        // a right press unfreezes it.
        QTest::mousePress(palette, Qt::LeftButton, {}, top);
        QCOMPARE(palette->cursor().shape(), Qt::ArrowCursor);
        QCOMPARE(b->TintColorValue(), WindowsColorOf(pixelColour(top)));
        move(bottom); // frozen
        QCOMPARE(b->TintSwatch()->Color(), pixelColour(top));
        QTest::mousePress(palette, Qt::RightButton, {}, bottom);
        QCOMPARE(palette->cursor().shape(), Qt::CrossCursor);
        move(bottom);
        QCOMPARE(b->TintSwatch()->Color(), pixelColour(bottom));
    }

    void lockedSizeFieldsFollowTheTypedWidth() {
        TBrowser b(Picture(400, 300), 16);
        QCOMPARE(b->WidthSpin()->value(), 400);
        QCOMPARE(b->HeightSpin()->value(), 300);
        // The aspect ratio is taken from the opened picture: 400 / 300.
        QCOMPARE(b->Aspect(), 400.0 / 300.0);
        // With the aspect locked, width 200 gives height 200 x 300 / 400 = 150, and both
        // percentages become 50.
        Type(b->WidthSpin(), "200");
        QCOMPARE(b->WidthSpin()->value(), 200);
        QCOMPARE(b->HeightSpin()->value(), 150);
        QCOMPARE(b->PercentWidthSpin()->value(), 50);
        QCOMPARE(b->PercentHeightSpin()->value(), 50);
        // The height drives the width the other way: 75 x 400 / 300 = 100.
        Type(b->HeightSpin(), "75");
        QCOMPARE(b->HeightSpin()->value(), 75);
        QCOMPARE(b->WidthSpin()->value(), 100);
        QCOMPARE(b->PercentWidthSpin()->value(), 25);
        // Set in one step, the height's answer runs the width's handler in turn until
        // nothing changes.
        b->WidthSpin()->setValue(201);
        // 201 x 0.75 = 150.75 rounds to 151; the width handler then gets 151 x 4 / 3 = 201.33,
        // which rounds back to 201, so the exchange stops.
        QCOMPARE(b->HeightSpin()->value(), 151);
        QCOMPARE(b->WidthSpin()->value(), 201);
        QCOMPARE(b->PercentWidthSpin()->value(), 50);  // 50.25
        QCOMPARE(b->PercentHeightSpin()->value(), 50); // 50.33
    }

    void synchronPercentagesSetBothPixelFields() {
        TBrowser b(Picture(400, 300), 16);
        // In its opening state the box links the two percentages: 25 percent of 400 x 300 gives
        // 100 x 75.
        Type(b->PercentWidthSpin(), "25");
        QCOMPARE(b->PercentHeightSpin()->value(), 25);
        QCOMPARE(b->WidthSpin()->value(), 100);
        QCOMPARE(b->HeightSpin()->value(), 75);
        // After one click, a height percentage of 50 changes only the height, to 150, and the
        // width stays 100.
        b->SynchronBox()->click();
        Type(b->PercentHeightSpin(), "50");
        QCOMPARE(b->PercentWidthSpin()->value(), 25);
        QCOMPARE(b->WidthSpin()->value(), 100);
        QCOMPARE(b->HeightSpin()->value(), 150);
    }

    void unlockedAndEmptySizeFields() {
        TBrowser b(Picture(400, 300), 16);
        // One click unlocks the aspect, so the height keeps 300 when the width becomes 300;
        // percentages are 300/400 = 75 and 300/300 = 100.
        b->LockAspectBox()->click();
        Type(b->WidthSpin(), "300");
        QCOMPARE(b->HeightSpin()->value(), 300);
        QCOMPARE(b->PercentWidthSpin()->value(), 75);
        QCOMPARE(b->PercentHeightSpin()->value(), 100);
        Type(b->HeightSpin(), "");
        QCOMPARE(b->HeightSpin()->palette().color(QPalette::Base), EmptyFieldColor());
        // A blank pixel field leaves its percentage and the other field untouched.
        QCOMPARE(b->PercentHeightSpin()->value(), 100);
        QVERIFY(b->WidthSpin()->palette().color(QPalette::Base) != EmptyFieldColor());
    }

    void resizeApplyChangesTheWorkingImageAtOnce_data() {
        QTest::addColumn<int>("filter");
        // One row for each of the five filters in the box, passed to ResizeFilterAt by the same
        // index.
        for (int f = 0; f < 5; ++f)
            QTest::newRow(qPrintable(QString::number(f))) << f;
    }
    void resizeApplyChangesTheWorkingImageAtOnce() {
        QFETCH(int, filter);
        const TBitmap32 image = Picture(400, 300);
        TBrowser b(image, 16);
        b->ResizeFilterBox()->setCurrentIndex(filter);
        // With the aspect locked, 30 percent of 400 x 300 is 120 x 90, the size passed to Resample
        // below.
        Type(b->PercentWidthSpin(), "30");
        // This button changes the working picture at once, without "OK", and the source preview is
        // rebuilt from it.
        b->ResizeApplyButton()->click();
        const TBitmap32 expected = Resample(image, 120, 90, ResizeFilterAt(filter));
        VZ_COMPARE_BITMAPS(b->Result(), expected);
        VZ_COMPARE_BITMAPS(b->SourcePreview()->Bitmap(),
                           Crop(expected, 0, 0, kCropWidth, kCropHeight));
        // Percentages stay relative to the picture the browser opened on.
        Type(b->PercentWidthSpin(), "50");
        // 50 percent of the opened width, 400, gives 200, not 50 percent of the resized 120.
        QCOMPARE(b->WidthSpin()->value(), 200);
        // "Default" gives the picture back.
        b->DefaultButton()->click();
        VZ_COMPARE_BITMAPS(b->Result(), image);
    }

    void resizeTooLargeIsRefusedWithAMessage() {
        const TBitmap32 image = Picture(40, 30);
        TBrowser b(image, 16);
        b->LockAspectBox()->click();
        // The lock is off, so only the width grows. That size is refused, and the picture, cursor
        // and title are all left as before.
        b->WidthSpin()->setValue(100000);
        b->ResizeApplyButton()->click();
        QCOMPARE(b.errors, QStringList{"Image too large"});
        VZ_COMPARE_BITMAPS(b->Result(), image);
        QCOMPARE(QApplication::overrideCursor(), nullptr);
        QCOMPARE(b->windowTitle(), QStringLiteral("Effect Browser"));
        // A size of 0 leaves an empty working image.
        b->WidthSpin()->setValue(0);
        b->ResizeApplyButton()->click();
        // Width 0 is not refused; it leaves an empty working picture.
        QVERIFY(b->Result().Empty());
    }

    void rotateQuarterTurnsGiveTheImageBack() {
        const TBitmap32 image = Picture(90, 40);
        TBrowser b(image, 17);
        b->ChangeAndApplyBox()->setChecked(true);
        // Button 1 turns by a quarter; leaving the page commits it, making the 90 x 40 picture 40
        // x 90.
        b->RotationGroup()->button(1)->click();
        b->EffectList()->setCurrentRow(0); // commits Rotate 90°
        b->EffectList()->setCurrentRow(17);
        // A 270-degree turn committed by "OK" brings it back to 90 x 40 with the original pixels.
        b->RotationGroup()->button(3)->click();
        b->OkButton()->click();
        VZ_COMPARE_BITMAPS(b->Result(), image);
    }

    void commitShowsTheWaitCaptionAndCursor() {
        TBrowser b(Picture(300, 200), 3);
        QString caption;
        int cursor = -1;
        // The slot runs while a commit is in progress and records the title and override cursor
        // shown at that moment.
        connect(b.form.get(), &TEffectBrowserDialog::Committing, this, [&] {
            caption = b->windowTitle();
            cursor = QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : -1;
        });
        b->HueBar()->setValue(100);
        b->EffectList()->setCurrentRow(4); // no commit without "Change && Apply"
        // Still empty, because a row change without "Change && Apply" commits nothing and emits no
        // signal.
        QCOMPARE(caption, QString());
        b->OkButton()->click();
        QCOMPARE(caption, QStringLiteral("Effect Browser - Please wait..."));
        QCOMPARE(cursor, int(Qt::WaitCursor));
        // After the commit the title is restored and the override cursor is removed.
        QCOMPARE(b->windowTitle(), QStringLiteral("Effect Browser"));
        QCOMPARE(QApplication::overrideCursor(), nullptr);
    }

    void cancelHandsNothingBack() {
        const TBitmap32 image = Picture(100, 100);
        TBrowser b(image, 0);
        b->ChangeAndApplyBox()->setChecked(true);
        // This row change commits contrast into the working picture, yet "Cancel" still closes
        // with the rejected code.
        b->ContrastBar()->setValue(200);
        b->EffectList()->setCurrentRow(5);
        b->CancelButton()->click();
        QCOMPARE(b->result(), int(QDialog::Rejected));
    }

    void settingsAreReadOnCreationAndWrittenBack() {
        QTemporaryDir dir;
        TSettings settings(TKeyStore(dir.filePath("registry.ini")));
        {
            TEffectBrowserDialog defaults(&settings);
            QVERIFY(!defaults.ChangeAndApplyBox()->isChecked());
            QVERIFY(defaults.ResetSlidersBox()->isChecked());
            defaults.ChangeAndApplyBox()->setChecked(true);
            defaults.ResetSlidersBox()->setChecked(false);
            // The dialog is destroyed at the end of this scope. The two boxes are expected in the
            // settings file after a reject.
            defaults.reject(); // closing the browser in any way keeps the two boxes
        }
        // The "?" default would show if the key were missing; the boxes are stored as "1" and "0"
        // under "Filters".
        QCOMPARE(settings.ReadString("Filters", "ChangeAndApply", "?"), QStringLiteral("1"));
        QCOMPARE(settings.ReadString("Filters", "DefaultSliders", "?"), QStringLiteral("0"));
        TEffectBrowserDialog again(&settings);
        QVERIFY(again.ChangeAndApplyBox()->isChecked());
        QVERIFY(!again.ResetSlidersBox()->isChecked());
    }

    void settingsThatCannotBeWrittenAreShownAndOkStillCommits() {
        QTemporaryDir dir;
        // A file stands where the settings folder should be, so the store cannot be written.
        QFile blocker(dir.filePath("not-a-folder"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        TSettings settings(TKeyStore(dir.filePath("not-a-folder/registry.ini")));
        const TBitmap32 image = Picture(60, 40);
        // Built by hand rather than through TBrowser, which always places its settings file in a
        // writable folder.
        TEffectBrowserDialog browser(&settings);
        QStringList errors;
        browser.ShowError = [&](const QString& message) { errors << message; };
        browser.InitFromImage(image);
        browser.SelectEffect(5);
        browser.OkButton()->click();
        QCOMPARE(browser.result(), int(QDialog::Accepted));
        // The failed write is reported once, and the commit still goes through.
        QCOMPARE(errors.size(), 1);
        TBitmap32 expected = image;
        Sepia(expected);
        VZ_COMPARE_BITMAPS(browser.Result(), expected);
    }

    void emptyPictureIsHarmless() {
        TBrowser b(TBitmap32(), 16);
        // An empty picture gives aspect 0, so a typed width locks the height to 0.
        QCOMPARE(b->Aspect(), 0.0);
        Type(b->WidthSpin(), "50");
        QCOMPARE(b->HeightSpin()->value(), 0);
        // Row 13 runs emboss on the empty picture, which stays empty with no message.
        b->EffectList()->setCurrentRow(13);
        b->OkButton()->click();
        QVERIFY(b->Result().Empty());
        QVERIFY(b.errors.isEmpty());
    }

    void largePictureCommitsOnceAndThePreviewStaysACrop() {
        // The preview never grows with the picture; "OK" runs on the whole of it.
        const TBitmap32 image = Picture(3000, 2000);
        TBrowser b(image, 14);
        b->MosaicBar()->setValue(16);
        // The preview keeps the crop size even for a 3000 x 2000 picture.
        QCOMPARE(b->ResultPreview()->Bitmap().Width(), kCropWidth);
        QCOMPARE(b->ResultPreview()->Bitmap().Height(), kCropHeight);
        b->OkButton()->click();
        TBitmap32 expected = image;
        Mosaic(expected, 16);
        VZ_COMPARE_BITMAPS(b->Result(), expected);
        // The browser's start image still shares the caller's pixels: opening copied nothing.
        QVERIFY(b->StartImage().SharesPixelsWith(image));
    }
};

// Creates the application object and runs each private slot as a test. The moc include below is
// needed because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(EffectBrowserDialogTest)
#include "EffectBrowserDialogTest.moc"
