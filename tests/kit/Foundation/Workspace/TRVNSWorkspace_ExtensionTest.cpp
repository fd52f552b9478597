/*
 * Checks three things: the quoting of Exec values in desktop entries, the autostart entries that
 * make an application a login item, and the argument list for a mail command. The Exec rows run in
 * both directions, from arguments to file text and back. The login item test works on real files
 * in a temporary configuration folder, and its steps build on each other, so their order matters.
 * The mail tests only compare argument lists and start nothing.
 */
#include "Workspace/TRVNSWorkspace_Extension.h"

#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace TRVNSWorkspaceExtension;

namespace {

// One command line and its Exec text. Two layers of escaping apply, first for the quotes and then
// for the string: /opt/a$b becomes "/opt/a\$b" and then "/opt/a\\$b". The C++ literals double each
// backslash once more.
struct ExecCase {
    const char* why;
    QStringList arguments;
    const char* value;   // the Exec value as it stands in the file
};

// Expected values from the quoting and escaping rules of the Desktop Entry Specification 1.5,
// "The Exec key" and "Possible value types".
const ExecCase execCases[] = {
    {"plain path, no quotes", {"/usr/bin/stavelo"}, "/usr/bin/stavelo"},
    {"a space needs quotes", {"/opt/My Apps/stavelo"}, "\"/opt/My Apps/stavelo\""},
    {"dollar escaped inside quotes, then the backslash escaped as a string", {"/opt/a$b"}, "\"/opt/a\\\\$b\""},
    {"a literal backslash takes four backslashes", {"/opt/back\\slash"}, "\"/opt/back\\\\\\\\slash\""},
    {"a double quote", {"/opt/say \"hi\""}, "\"/opt/say \\\\\"hi\\\\\"\""},
    {"percent doubled", {"/opt/100%"}, "/opt/100%%"},
    {"two arguments", {"/opt/My Apps/stavelo", "--hidden"}, "\"/opt/My Apps/stavelo\" --hidden"},
};

// A failed ASSERT here leaves only this helper; the calling test records the failure and goes on.
void writeWorkspaceFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
}

} // namespace

TEST(TRVNSWorkspaceExtension, QuotesExecValuesAsDesktopEntriesDo)
{
    for (const ExecCase& example : execCases) {
        SCOPED_TRACE(example.why);
        EXPECT_EQ(desktopEntryExecValue(example.arguments), QString::fromUtf8(example.value));
        EXPECT_EQ(desktopEntryExecArguments(QString::fromUtf8(example.value)), example.arguments);
    }
}

TEST(TRVNSWorkspaceExtension, ReadsExecValuesOfOtherTools)
{
    // The field code %U stands for URLs filled in at launch, so it is dropped from the arguments.
    EXPECT_EQ(desktopEntryExecArguments(QStringLiteral("stavelo %U")), QStringList{"stavelo"});
    // String escapes come first: an escaped space still separates arguments unless quoted.
    EXPECT_EQ(desktopEntryExecArguments(QStringLiteral("\"/opt/My\\sApps/stavelo\"")), QStringList{"/opt/My Apps/stavelo"});
    EXPECT_EQ(desktopEntryExecArguments(QStringLiteral("/opt/My\\sApps/stavelo")), (QStringList{"/opt/My", "Apps/stavelo"}));
    // A missing closing quote gives no value at all, which differs from an empty argument list.
    EXPECT_EQ(desktopEntryExecArguments(QStringLiteral("\"/opt/unterminated")), std::nullopt);
}

TEST(TRVNSWorkspaceExtension, CreatesFindsAndRemovesAnAutostartEntry)
{
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    // Points the configuration folder at the scratch folder, so the entries are written there and
    // not among the user's own. The folder does not exist yet and has a space in its name.
    const TestSupport::ScopedEnvironment configHome("XDG_CONFIG_HOME",
                                                    QFile::encodeName(scratch.filePath(QStringLiteral("my config"))));
    const QString application = QStringLiteral("/opt/My Apps/stavelo");
    const QString other = QStringLiteral("/opt/My Apps/other");

    EXPECT_FALSE(isAppRegisteredAsLoginItem(application));
    addAppAsLoginItem(application);
    // Adding twice must leave a single entry; the file list below shows it.
    addAppAsLoginItem(application);
    EXPECT_TRUE(isAppRegisteredAsLoginItem(application));
    EXPECT_FALSE(isAppRegisteredAsLoginItem(other));

    const QDir autostart(scratch.filePath(QStringLiteral("my config/autostart")));
    EXPECT_EQ(autostartFolder(), autostart.path());
    const QStringList files = autostart.entryList(QDir::Files);
    // The entry is named after the last part of the application's path.
    ASSERT_EQ(files, QStringList{"stavelo.desktop"});
    QFile file(autostart.filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nExec=\"/opt/My Apps/stavelo\"\n"));

    // Entries written by other tools: one of ours with an option, one hidden (deleted), one of another program.
    writeWorkspaceFile(autostart.filePath(QStringLiteral("by-hand.desktop")),
              "[Desktop Entry]\nType=Application\nName=By hand\nExec=\"/opt/My Apps/stavelo\" --minimized\n");
    writeWorkspaceFile(autostart.filePath(QStringLiteral("other.desktop")),
              "[Desktop Entry]\nType=Application\nName=Other\nExec=\"/opt/My\\sApps/other\"\n");
    // Entries are matched by the program in Exec and not by file name. by-hand.desktop goes too,
    // although it has another name and an extra option, while other.desktop stays.
    removeAppFromLoginItem(application);
    EXPECT_FALSE(isAppRegisteredAsLoginItem(application));
    EXPECT_EQ(autostart.entryList(QDir::Files), QStringList{"other.desktop"});
    EXPECT_TRUE(isAppRegisteredAsLoginItem(other));

    writeWorkspaceFile(autostart.filePath(QStringLiteral("hidden.desktop")),
              "[Desktop Entry]\nType=Application\nExec=\"/opt/My Apps/stavelo\"\nHidden=true\n");
    // The only entry left for this application has Hidden=true, which counts as deleted.
    EXPECT_FALSE(isAppRegisteredAsLoginItem(application));
}

TEST(TRVNSWorkspaceExtension, MailArgumentsCarryEveryTextUnchanged)
{
    // Quotes, shell characters, percent codes and a line break must all come through as they are,
    // because each text is one list element and needs no quoting.
    const QString subject = QStringLiteral("Label \"A\" & 'B'; $(rm -rf ~) `x`");
    const QString body = QStringLiteral("Line one\nLine two with \\ and %20 and ?to=x@y");
    const std::optional<QStringList> arguments = mailCommandArguments(
        QStringLiteral("someone@example.com"), subject, body, {QStringLiteral("/tmp/My Labels/a.pdf")});
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (QStringList{"--utf8", "--subject", subject, "--body", body, "--attach",
                                       "/tmp/My Labels/a.pdf", "--to", "someone@example.com"}));
}

TEST(TRVNSWorkspaceExtension, MailArgumentsLeaveOutWhatIsMissingAndRefuseOptionLikeAddresses)
{
    EXPECT_EQ(mailCommandArguments(std::nullopt, std::nullopt, std::nullopt, {}), QStringList{"--utf8"});
    // A null QString counts as missing, just like std::nullopt.
    EXPECT_EQ(mailCommandArguments(QString(), QString(), QStringLiteral("Hi"), {}),
              (QStringList{"--utf8", "--body", "Hi"}));
    // An address that starts with a dash would be read as an option, so the whole call gives
    // std::nullopt instead of leaving the address out.
    EXPECT_EQ(mailCommandArguments(QStringLiteral("-oProxyCommand=x"), QStringLiteral("s"), std::nullopt, {}),
              std::nullopt);
}
