#pragma once

#include "Application/AppController.h"
#include "LiveLink/LinkBackServer.h"
#include "Preferences/TRVPreferenceWindowController.h"

#include "TestSupport.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

// An application controller that reaches nothing outside the test: no crash check, no update
// check, a live-link server only where a test publishes one, in a runtime folder of its own.
class AppControllerFixture : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    enum Launch { WithUntitledDocument, WithoutUntitledDocument };
    // Makes the controller, opens the named files and finishes launching; the trace records the
    // launch services' calls, quitting included.
    AppController& launch(Launch how = WithUntitledDocument, const QStringList& fileNames = {});

    QTemporaryDir m_runtime;
    std::unique_ptr<TestSupport::ScopedEnvironment> m_runtimeVariable;
    std::unique_ptr<AppController> m_controller;
    QStringList m_trace;
    bool m_publishServer = false;
};
