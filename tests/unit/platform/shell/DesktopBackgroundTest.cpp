/*
 * Tests that ApplyDesktopBackground sets the wallpaper through gsettings for each installed
 * background schema, using a fake command runner in place of the real program. TFakeGSettings
 * answers list-schemas and list-keys from its fields and records every invocation. Sets keeps only
 * the set calls, so a test can compare them in the order they were made. The last tests check the
 * quoting helper GVariantString, and that WaitingRunner reports the exit code, the captured output
 * and -1 for a program that cannot be started.
 */
#include "platform/shell/DesktopBackground.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vz;

namespace {

// Answers gsettings' list commands for the installed schemas and records every call.
struct TFakeGSettings {
    // Printed one per line for list-schemas; list-keys on a schema that is not in this list fails
    // with exit code 1.
    QStringList Schemas;
    // Printed for list-keys on any listed schema; leaving out picture-uri-dark models a GNOME
    // without the dark key.
    QStringList GnomeKeys{"picture-uri", "picture-uri-dark", "picture-options"};
    // When false, the runner returns a default TCommandResult without setting ExitCode, which
    // stands for gsettings not being installed.
    bool Present = true;
    QList<QStringList> Calls;

    TCommandRunner Runner() {
        return [this](const QString& program, const QStringList& arguments) {
            // Recorded before the Present check, so calls to a missing program still appear in
            // Calls.
            Calls << (QStringList{program} + arguments);
            TCommandResult result;
            if (!Present) return result;
            result.ExitCode = 0;
            // QStringList::value returns an empty string past the end, so a call with no arguments
            // falls through with exit code 0 and no output.
            if (arguments.value(0) == "list-schemas")
                result.Output = Schemas.join('\n').toUtf8() + "\n";
            if (arguments.value(0) == "list-keys") {
                if (!Schemas.contains(arguments.value(1)))
                    result.ExitCode = 1;
                else
                    result.Output = GnomeKeys.join('\n').toUtf8();
            }
            return result;
        };
    }
    // Drops the program name and the set verb, so each entry reads schema, key, value.
    QList<QStringList> Sets() const {
        QList<QStringList> sets;
        for (const QStringList& call : Calls)
            if (call.value(1) == "set") sets << call.mid(2);
        return sets;
    }
};

} // namespace

// Options are set before the picture. The URI is percent-encoded and then GVariant-quoted: the
// space becomes %20, the percent sign becomes %25 and the apostrophe gets a backslash.
TEST(DesktopBackgroundTest, GnomeGetsThePictureUriBothStylesAndTheOptions) {
    const QString picture = "/home/u/it's 100%/Wallpaper.bmp";
    const QString uri = "'file:///home/u/it\\'s%20100%25/Wallpaper.bmp'";
    struct TCase {
        TWallpaperStyle Style;
        const char* Options;
    } cases[] = {{TWallpaperStyle::Centred, "'centered'"},
                 {TWallpaperStyle::Tiled, "'wallpaper'"},
                 {TWallpaperStyle::Stretched, "'stretched'"}};
    for (const TCase& c : cases) {
        TFakeGSettings gsettings;
        // The interface schema is listed, but only the background schema receives set calls.
        gsettings.Schemas = {"org.gnome.desktop.interface", "org.gnome.desktop.background"};
        ApplyDesktopBackground(picture, c.Style, gsettings.Runner());
        const QString schema = "org.gnome.desktop.background";
        EXPECT_EQ(gsettings.Sets(), (QList<QStringList>{{schema, "picture-options", c.Options},
                                                        {schema, "picture-uri", uri},
                                                        {schema, "picture-uri-dark", uri}}));
        // List and set calls alike go to the gsettings program.
        for (const QStringList& call : gsettings.Calls)
            EXPECT_EQ(call.first(), "gsettings");
    }
}

// Without the dark key only picture-uri is written. The sets come in the order gnome, cinnamon,
// mate even though list-schemas printed mate first, and the mate schema takes a plain path in
// picture-filename instead of a URI.
TEST(DesktopBackgroundTest, OlderGnomeWithoutTheDarkKeyAndOtherDesktops) {
    TFakeGSettings gsettings;
    gsettings.Schemas = {"org.mate.background", "org.gnome.desktop.background",
                         "org.cinnamon.desktop.background"};
    gsettings.GnomeKeys = {"picture-uri", "picture-options"};
    ApplyDesktopBackground("/w/a.bmp", TWallpaperStyle::Tiled, gsettings.Runner());
    EXPECT_EQ(
        gsettings.Sets(),
        (QList<QStringList>{{"org.gnome.desktop.background", "picture-options", "'wallpaper'"},
                            {"org.gnome.desktop.background", "picture-uri", "'file:///w/a.bmp'"},
                            {"org.cinnamon.desktop.background", "picture-options", "'wallpaper'"},
                            {"org.cinnamon.desktop.background", "picture-uri", "'file:///w/a.bmp'"},
                            {"org.mate.background", "picture-options", "'wallpaper'"},
                            {"org.mate.background", "picture-filename", "'/w/a.bmp'"}}));
}

TEST(DesktopBackgroundTest, NothingIsSetWithoutGSettingsOrASchema) {
    TFakeGSettings missing;
    missing.Present = false;
    ApplyDesktopBackground("/w/a.bmp", TWallpaperStyle::Centred, missing.Runner());
    // When gsettings cannot run, list-schemas is the only call made.
    EXPECT_EQ(missing.Calls, (QList<QStringList>{{"gsettings", "list-schemas"}}));

    TFakeGSettings otherDesktop;
    // Neither schema is one of the background schemas, so no set call follows the listing.
    otherDesktop.Schemas = {"org.example.background", "org.gnome.desktop.interface"};
    ApplyDesktopBackground("/w/a.bmp", TWallpaperStyle::Centred, otherDesktop.Runner());
    EXPECT_TRUE(otherDesktop.Sets().isEmpty());
}

TEST(DesktopBackgroundTest, GVariantStringsEscapeQuotesAndBackslashes) {
    EXPECT_EQ(GVariantString("plain"), "'plain'");
    // Quotes wrap the text, and an inner quote or backslash each get a backslash prefix: a'b\c
    // becomes 'a\'b\\c'.
    EXPECT_EQ(GVariantString(R"(a'b\c)"), R"('a\'b\\c')");
}

TEST(DesktopBackgroundTest, WaitingRunnerReportsExitCodeOutputAndMissingPrograms) {
    const TCommandRunner run = WaitingRunner();
    // The output has no trailing newline and is compared byte for byte, so the runner neither adds
    // nor trims one.
    const TCommandResult echo = run("sh", {"-c", "printf 'one\\ntwo'; exit 3"});
    EXPECT_EQ(echo.ExitCode, 3);
    EXPECT_EQ(echo.Output, "one\ntwo");
    // A program that cannot be started yields -1 instead of a real exit code.
    EXPECT_EQ(run("/nonexistent/gsettings", {"list-schemas"}).ExitCode, -1);
}
