#pragma once

#include "Preferences/TRVPrefPaneProtocol.h"

#include "KeyValueCoding/KeyValueCoding.h"

#include <QList>
#include <QObject>
#include <QObjectList>
#include <QPointer>
#include <QWidget>

#include <memory>
#include <utility>

// The base of every preference pane. A pane is made from its interface file (built in code and
// registered with TRVInterfaceFiles), keeps its identifier and toolbar place, and answers every
// selection hook with "nothing to do"; subclasses override the hooks they need. Its interface file
// connects the outlet "paneMainView" by key.
class TRVPreferencePanel : public QObject, public KeyValueCoding, public TRVPrefPaneProtocol
{
public:
    STV_KEY_VALUE_CODING(TRVPreferencePanel)

    // Raised when a pane's interface file cannot be loaded.
    static inline const QString viewInitializationFailedName = QStringLiteral("View initialization failed");

    TRVPreferencePanel();
    ~TRVPreferencePanel() override;

    // Makes a pane of class Pane with initWithNibNameAndIndentifier; none when its init() gives up.
    template <class Pane, class... Arguments>
    static std::shared_ptr<Pane> paneWithNibNameAndIndentifier(const QString& nibName, const QString& identifier,
                                                               Arguments&&... arguments)
    {
        auto pane = std::make_shared<Pane>(std::forward<Arguments>(arguments)...);
        if (!pane->initWithNibNameAndIndentifier(nibName, identifier))
            return nullptr;
        return pane;
    }

    // Runs init(); false when it gives up. Then loads the interface file with the pane as owner and
    // keeps its top-level objects, keeps the identifier, sets sortOrder to 0 and runs viewDidLoad().
    // Throws PlatformException "View initialization failed" ("<name>: Could not load views resources!")
    // when no interface file of that name exists; viewDidLoad() is then not run.
    bool initWithNibNameAndIndentifier(const QString& nibName, const QString& identifier);

    // Subclasses register their own defaults here; false ends the pane's creation.
    virtual bool init() { return true; }
    // Once, after the interface file is loaded and the identifier is set.
    virtual void viewDidLoad() {}

    QString identifier() const override { return m_identifier; }
    QWidget* mainView() const override { return m_paneMainView; }
    QString label() const override { return {}; }
    QImage icon() const override { return {}; }
    QString category() const override { return {}; }
    QString categoryDisplayName() const override { return category(); }
    quint64 sortOrder() const override { return m_sortOrder; }
    void setSortOrder(quint64 sortOrder) override { m_sortOrder = sortOrder; }

    // Every optional hook but loadMainView, minSize, maxSize and standardSize; a subclass that adds
    // one of those answers it too.
    bool respondsTo(Hook hook) const override;

    // The outlet the interface file fills.
    QWidget* paneMainView() const { return m_paneMainView; }
    void setPaneMainView(QWidget* view) { m_paneMainView = view; }

    // The top-level objects of the interface file; the pane owns them, so they live as long as it.
    // Replacing them deletes the old ones that are not in the new list.
    QObjectList aboutTopLevelObjects() const;
    void setAboutTopLevelObjects(const QObjectList& objects);

private:
    QPointer<QWidget> m_paneMainView;
    QString m_identifier;
    quint64 m_sortOrder = 0;
    QList<QPointer<QObject>> m_aboutTopLevelObjects;
};
