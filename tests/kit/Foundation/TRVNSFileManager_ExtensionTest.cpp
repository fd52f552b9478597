/*
 * Checks that the folder helpers answer full paths, with the data and preferences folders taken
 * from the XDG variables.
 */
#include "TRVNSFileManager_Extension.h"

#include <QDir>

#include <gtest/gtest.h>

using namespace TRVNSFileManagerExtension;

TEST(TRVNSFileManagerExtension, AnswersExpandedAbsoluteFolders)
{
    // The test main points the XDG folders at a scratch folder.
    EXPECT_EQ(applicationSupportDirectory(), qEnvironmentVariable("XDG_DATA_HOME"));
    EXPECT_EQ(preferencesDirectory(), qEnvironmentVariable("XDG_CONFIG_HOME"));
    EXPECT_EQ(usersDirectory(), QDir::homePath());
    // These two depend on the machine, so just their form is checked: absolute, with no unexpanded
    // tilde.
    for (const QString& folder : {documentsDirectory(), temporaryFolder()}) {
        EXPECT_TRUE(QDir::isAbsolutePath(folder)) << folder.toStdString();
        EXPECT_FALSE(folder.startsWith(u'~')) << folder.toStdString();
    }
}
