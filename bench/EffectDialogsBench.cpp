// How fast the Effect Browser and the Tuning Wizard answer on a 24-megapixel
// picture: opening, one control change (the preview is recomputed on its crop only),
// and, for scale, committing an effect on the whole picture and the wizard's full
// preview. The dialogs run on Qt's offscreen platform, driven through their controls.

#include "features/effect_browser/EffectBrowserDialog.h"
#include "features/tuning_wizard/TuningWizard.h"
#include "imaging/core/Bitmap32.h"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace vz;

// Width and height of the test picture: 6000 × 4000 = 24,000,000 pixels.
constexpr int kWidth = 6000, kHeight = 4000;

// Builds the picture once, on the first call, as a function-local static, and every benchmark then
// shares it. Each channel is a simple function of x and y masked to 0..255. For x = 1, y = 2 the
// three values passed to Color32 are (7+2)&255 = 9, (1+6)&255 = 7 and (1*2)&255 = 2.
const TBitmap32& Picture() {
    static const TBitmap32 picture = [] {
        TBitmap32 b(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            TColor32* row = b.ScanLine(y);
            for (int x = 0; x < kWidth; ++x)
                row[x] = Color32((x * 7 + y) & 255, (x + y * 3) & 255, (x * y) & 255);
        }
        return b;
    }();
    return picture;
}

// Each iteration builds a fresh dialog, loads the picture and selects effect 3, so the time covers
// the whole opening path. Passing the result width to DoNotOptimize keeps that work from being
// discarded.
void BM_BrowserOpen(benchmark::State& state) {
    for (auto _ : state) {
        TEffectBrowserDialog browser;
        browser.InitFromImage(Picture());
        browser.SelectEffect(3);
        benchmark::DoNotOptimize(browser.Result().Width());
    }
}
BENCHMARK(BM_BrowserOpen)->Unit(benchmark::kMillisecond);

// One control change of an effect: the bar moves and the preview follows.
struct TChange {
    // Index of the effect in the dialog's list; it is passed to SelectEffect and also used to read
    // the row label.
    int Effect;
    // Optional; run once after the effect is selected and before timing starts.
    std::function<void(TEffectBrowserDialog&)> Setup;
    // Called once per timed iteration with a running counter.
    std::function<void(TEffectBrowserDialog&, int)> Move;
};

// Entry n is the case run for argument n of the benchmark below. Each Move alternates between two
// neighbouring values through (i & 1), so every call is a real change and the preview recomputes
// each time.
const TChange kChanges[] = {
    {3, {}, [](TEffectBrowserDialog& f, int i) { f.HueBar()->setValue(1000 + (i & 1)); }},
    {7, [](TEffectBrowserDialog& f) { f.BlurPages()->setCurrentIndex(1); },
     [](TEffectBrowserDialog& f, int i) {
         f.GaussianBar()->setValue(9999 + (i & 1));
     }}, // radius ~100
    {8,
     [](TEffectBrowserDialog& f) {
         // click() toggles each box, so the state reached depends on the dialog's defaults.
         f.DespeckleValueBox()->click();
         f.FeaturesBox()->click();
         f.AntialiasBox()->click();
     },
     [](TEffectBrowserDialog& f, int i) { f.DespeckleBar()->setValue(40 + (i & 1)); }},
    {11,
     {},
     [](TEffectBrowserDialog& f, int i) { f.ContrastBar()->setValue(i & 1); }}, // Double Vision 5x5
    {17, {}, [](TEffectBrowserDialog& f, int i) { f.AngleSpin()->setValue(30 + (i & 1)); }},
};

// Dialog creation and Setup happen before the loop, so only the Move calls are timed.
void BM_BrowserControlChange(benchmark::State& state) {
    const TChange& change = kChanges[state.range(0)];
    TEffectBrowserDialog browser;
    browser.InitFromImage(Picture());
    browser.SelectEffect(change.Effect);
    if (change.Setup) change.Setup(browser);
    int i = 0;
    for (auto _ : state)
        change.Move(browser, i++);
    // Labels the row with the effect's name from the list, so results are not identified only by
    // index.
    state.SetLabel(browser.EffectList()->item(change.Effect)->text().toStdString());
}
// Runs arguments 0 to 4, one per entry of kChanges; a new entry needs this range widened.
BENCHMARK(BM_BrowserControlChange)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_BrowserCommitWholePicture(benchmark::State& state) {
    for (auto _ : state) {
        // Building and configuring the dialog is excluded from the timing, so the time covers only
        // the OK click.
        state.PauseTiming();
        TEffectBrowserDialog browser;
        browser.InitFromImage(Picture());
        browser.SelectEffect(3);
        browser.HueBar()->setValue(3000);
        state.ResumeTiming();
        browser.OkButton()->click();
        benchmark::DoNotOptimize(browser.Result().Bits());
    }
}
// A fixed three iterations, because each one processes the whole picture.
BENCHMARK(BM_BrowserCommitWholePicture)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WizardNoisePageChange(benchmark::State& state) {
    TTuningWizard wizard;
    wizard.InitFromImage(Picture());
    for (int i = 0; i < 4; ++i)
        wizard.NextButton()->click(); // to "Remove Noise"
    wizard.OptimizeBox()->click();
    wizard.RemoveNoiseBox()->click();
    // The box alternates false, true, false and so on, so each iteration sets a different state.
    int i = 0;
    for (auto _ : state)
        wizard.AntialiasBox()->setChecked((i++ & 1) != 0);
}
BENCHMARK(BM_WizardNoisePageChange)->Unit(benchmark::kMillisecond);

void BM_WizardFullPreview(benchmark::State& state) {
    TTuningWizard wizard;
    wizard.InitFromImage(Picture());
    for (int i = 0; i < 6; ++i)
        wizard.NextButton()->click(); // to "Preview", "Full Preview" checked
    // Each iteration unchecks and then re-checks the box, so the time includes both transitions.
    for (auto _ : state) {
        wizard.FullPreviewBox()->setChecked(false);
        wizard.FullPreviewBox()->setChecked(true);
    }
}
BENCHMARK(BM_WizardFullPreview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    // Defaults to the offscreen platform only when the variable is unset, so a value from the
    // environment wins. It must be set before QApplication is constructed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // QApplication must exist before any widget is created; it may also remove the Qt options it
    // recognises from argc and argv before the benchmark library parses the rest.
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
