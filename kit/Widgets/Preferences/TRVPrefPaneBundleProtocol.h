#pragma once

#include "Preferences/TRVPrefPaneProtocol.h"

#include <QObject>
#include <QString>

#include <memory>

// What the principal class of a preference plug-in answers. A plug-in is a Qt plug-in library whose
// root object is of that class and implements this interface; it makes the pane for its bundle.
// The library links Qt only: it reaches its resources through the bundle's folder.
class TRVPrefPaneBundleProtocol
{
public:
    virtual ~TRVPrefPaneBundleProtocol() = default;

    // A new pane for the bundle in that folder; none when it cannot be made.
    virtual std::shared_ptr<TRVPrefPaneProtocol> initWithBundle(const QString& bundlePath) = 0;
};

#define TRVPrefPaneBundleProtocol_iid "org.stavelo.TRVPrefPaneBundleProtocol/1.0"
Q_DECLARE_INTERFACE(TRVPrefPaneBundleProtocol, TRVPrefPaneBundleProtocol_iid)
