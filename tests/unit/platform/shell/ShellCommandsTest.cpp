/*
 * Tests the mail helpers: which files get attached, how they become xdg-email arguments, and that
 * SendMail passes them to an injected launcher.
 */
#include "platform/shell/ShellCommands.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace vz;

// The selection is used only when it holds two or more items; otherwise only the current file is
// attached.
TEST(ShellCommandsTest, MailCarriesTheSelectionFromTwoItemsOnElseTheCurrentFile) {
    const QString current = "/pics/current.jpg";
    struct TCase {
        QStringList Selected;
        QStringList Expected;
    } cases[] = {
        {{}, {current}},
        {{"/pics/one.jpg"}, {current}},
        {{"/pics/one.jpg", "/pics/two.jpg"}, {"/pics/one.jpg", "/pics/two.jpg"}},
        {{"/a.png", "/b.png", "/c.png"}, {"/a.png", "/b.png", "/c.png"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(MailAttachments(current, c.Selected), c.Expected) << c.Selected.size();
    EXPECT_EQ(MailAttachments(QString(), {}), QStringList{}); // no file: nothing attached
}

TEST(ShellCommandsTest, MailArgumentsAttachEachFileByItsAbsolutePath) {
    EXPECT_EQ(
        MailArguments({"/p/a b.png", "-rf.png"}),
        (QStringList{"--attach", "/p/a b.png", "--attach", QDir::currentPath() + "/-rf.png"}));
    QString program;
    QStringList arguments;
    // The lambda stands in for starting the process and captures what it was given; started is
    // true because the lambda returned true.
    const bool started = SendMail({"/p/x.png"}, [&](const QString& p, const QStringList& a) {
        program = p;
        arguments = a;
        return true;
    });
    EXPECT_TRUE(started);
    EXPECT_EQ(program, "xdg-email");
    EXPECT_EQ(arguments, (QStringList{"--attach", "/p/x.png"}));
}
