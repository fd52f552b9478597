#pragma once

#include "Preferences/TRVPrefPaneBundleProtocol.h"

#include <QObject>

// The principal class of the test plug-in bundle: it makes a pane with a view of 320 × 160 points.
class TRVTestPrefPanePlugIn : public QObject, public TRVPrefPaneBundleProtocol
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID TRVPrefPaneBundleProtocol_iid)
    Q_INTERFACES(TRVPrefPaneBundleProtocol)

public:
    std::shared_ptr<TRVPrefPaneProtocol> initWithBundle(const QString& bundlePath) override;
};
