#include "AppControllerFixture.h"

#include "Application/ApplicationLaunch.h"
#include "Application/PreferencePanels/TRVApplicationPreferencePanels.h"
#include "Barcodes/Registry/BarcodeClassRegistry.h"
#include "Measurement/TRVNumberContainer.h"
#include "UserDefaults/UserDefaults.h"

#include <QFile>

void AppControllerFixture::SetUp()
{
    ASSERT_TRUE(m_runtime.isValid());
    m_runtimeVariable = std::make_unique<TestSupport::ScopedEnvironment>("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
    // What start-up registers before the controller, without the log and signal handlers that
    // would outlive the test.
    TRVApplicationPreferencePanels::registerInterfaceFiles();
    registerBarcodeClasses();
    TRVNumberContainer::registerArchiveClass();
}

void AppControllerFixture::TearDown()
{
    // The controller goes first and the environment variable last, so that the controller's
    // destruction still sees the test's own runtime folder.
    m_controller.reset();
    TRVPreferenceWindowController::releaseSharedPreferenceWindowController();
    m_runtimeVariable.reset();
}

AppController& AppControllerFixture::launch(Launch how, const QStringList& fileNames)
{
    UserDefaults& defaults = UserDefaults::standardUserDefaults();
    if (how == WithoutUntitledDocument)
        defaults.setBoolForKey(false, QStringLiteral("OpenEmptyDocument"));
    AppController::LaunchServices services;
    services.checkForCrash = [this] { m_trace << QStringLiteral("crash check"); };
    services.publishLiveLinkServer = [this](AppController& controller) {
        m_trace << QStringLiteral("live link");
        // The step is traced even when publishing is switched off; the && then answers false
        // without creating a server.
        return m_publishServer && LinkBackServer::publishServerWithName(
                                      AppController::liveLinkServerName, &controller, {QStringLiteral("KWTGenericBarcode")});
    };
    services.checkForUpdate = [this] { m_trace << QStringLiteral("update check"); };
    services.quit = [this] { m_trace << QStringLiteral("quit"); };
    m_controller = ApplicationLaunch::launch(services, fileNames);
    // The setting is needed only during the launch; removing it keeps it from reaching the next
    // launch through the shared defaults.
    defaults.removeObjectForKey(QStringLiteral("OpenEmptyDocument"));
    return *m_controller;
}
