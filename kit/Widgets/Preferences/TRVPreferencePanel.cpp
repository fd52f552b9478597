/*
 * Builds a preference pane from an interface file and owns the objects that loading yields.
 * Creation runs init(), loads the file with the pane as owner, adopts the top-level objects,
 * stores the identifier and calls viewDidLoad() last. The objects are held by guarded pointers, so
 * one that was deleted elsewhere is neither handed out nor deleted twice.
 */
#include "Preferences/TRVPreferencePanel.h"

#include "Preferences/TRVInterfaceFiles.h"

#include "Bundle/StringFormat.h"
#include "KeyValueCoding/PlatformException.h"

const KeyValueTable& TRVPreferencePanel::classKeyValueTable()
{
    static const KeyValueTable table = KeyValueTable::Builder<TRVPreferencePanel>(KeyValueCoding::classKeyValueTable())
        .key(QStringLiteral("paneMainView"), &TRVPreferencePanel::paneMainView, &TRVPreferencePanel::setPaneMainView)
        .readOnlyKey(QStringLiteral("identifier"), &TRVPreferencePanel::identifier)
        .key(QStringLiteral("sortOrder"), &TRVPreferencePanel::sortOrder, &TRVPreferencePanel::setSortOrder)
        .build();
    return table;
}

TRVPreferencePanel::TRVPreferencePanel() = default;

TRVPreferencePanel::~TRVPreferencePanel()
{
    setAboutTopLevelObjects({});
}

bool TRVPreferencePanel::initWithNibNameAndIndentifier(const QString& nibName, const QString& identifier)
{
    if (!init())
        return false;
    QObjectList topLevelObjects;
    if (!TRVInterfaceFiles::loadNibNamed(nibName, *this, &topLevelObjects)) {
        // Nothing has been stored yet at this point, and paneWithNibNameAndIndentifier() drops the
        // half-made pane as the exception passes through it.
        throw PlatformException(viewInitializationFailedName,
                                stringWithFormat(QStringLiteral("%@: Could not load views resources!"), {nibName}));
    }
    setAboutTopLevelObjects(topLevelObjects);
    m_identifier = identifier;
    m_sortOrder = 0;
    viewDidLoad();
    return true;
}

bool TRVPreferencePanel::respondsTo(Hook hook) const
{
    switch (hook) {
    case Hook::loadMainView:
    case Hook::minSize:
    case Hook::maxSize:
    case Hook::standardSize:
        return false;
    default:
        return true;
    }
}

QObjectList TRVPreferencePanel::aboutTopLevelObjects() const
{
    QObjectList objects;
    for (const QPointer<QObject>& object : m_aboutTopLevelObjects) {
        if (object)
            objects.append(object.data());
    }
    return objects;
}

void TRVPreferencePanel::setAboutTopLevelObjects(const QObjectList& objects)
{
    // The member takes the new list before the old objects are deleted, so code set off by a
    // deletion already sees the new state. Going from {A, B} to {B, C} deletes A and keeps B; an
    // empty list deletes whatever is still alive, which is how the destructor uses it.
    const QList<QPointer<QObject>> previous = std::exchange(m_aboutTopLevelObjects, {});
    for (QObject* object : objects)
        m_aboutTopLevelObjects.append(object);
    for (const QPointer<QObject>& object : previous) {
        // A view shown in a window is deleted out of it; the window lets go of it by itself.
        if (object && !objects.contains(object.data()))
            delete object.data();
    }
}
