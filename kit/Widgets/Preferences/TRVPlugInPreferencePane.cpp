/*
 * Stands in for a preference pane that lives in a plug-in bundle, answering label, icon and
 * category from the bundle's info dictionary before any plug-in code is loaded. The constructor
 * keeps the bundle only when it names a principal class that no other library has brought; without
 * a bundle the proxy is a shell that holds the view it is given. The pane's hooks go through
 * prefPane(), which on first need checks the folder, loads the library, makes the pane and keeps
 * it. The names of loaded classes are shared by the whole process under one mutex.
 */
#include "Preferences/TRVPlugInPreferencePane.h"

#include "Preferences/TRVNamedImage.h"
#include "Preferences/TRVPrefPaneBundleProtocol.h"

#include "Bundle/StringFormat.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QPluginLoader>

#include <unistd.h>

namespace {

// Principal classes loaded so far, with the library each came from: a second library may not bring
// a class of the same name.
QMutex loadedClassesMutex;
// The value is the library's canonical path, so two spellings of one file compare equal.
QHash<QString, QString> loadedPrincipalClasses;

QString infoString(const Bundle& bundle, const char* key)
{
    return bundle.objectForInfoDictionaryKey(QString::fromLatin1(key)).toString();
}

void logLine(const QString& format, const QVariantList& arguments = {})
{
    qWarning("%s", qUtf8Printable(stringWithFormat(format, arguments)));
}

bool isInside(const QString& canonicalPath, const QString& canonicalFolder)
{
    // The added slash keeps a sibling out: /a/plugins2/x does not start with /a/plugins/. The
    // folder itself does not count as inside.
    return canonicalPath.startsWith(canonicalFolder + u'/');
}

// Nobody but the owner may write it, and the owner is the user or root.
bool isKeptByItsOwner(const QFileInfo& info, QString* reason)
{
    if (info.permissions() & (QFileDevice::WriteGroup | QFileDevice::WriteOther)) {
        if (reason)
            *reason = QStringLiteral("%1 can be written by others").arg(info.filePath());
        return false;
    }
    if (info.ownerId() != ::getuid() && info.ownerId() != 0) {
        if (reason)
            *reason = QStringLiteral("%1 belongs to another user").arg(info.filePath());
        return false;
    }
    return true;
}

QImage iconImage(const Bundle& bundle, const QString& name)
{
    if (name.isEmpty())
        return {};
    // A bundle file of exactly this name comes first; if it is absent or unreadable as an image,
    // the name is looked up as artwork without its extension.
    if (const QString path = bundle.pathForResource(name); !path.isEmpty()) {
        if (const QImage image(path); !image.isNull())
            return image;
    }
    return TRVNamedImage::imageNamed(name, bundle);
}

} // namespace

TRVPlugInPreferencePane::TRVPlugInPreferencePane(const QString& bundlePath)
{
    auto bundle = std::make_unique<Bundle>(bundlePath);
    m_principalClassName = infoString(*bundle, "NSPrincipalClass");
    m_identifier = infoString(*bundle, "CFBundleIdentifier");
    if (m_principalClassName.isEmpty()) {
        logLine(QStringLiteral("principal class name not found"));
        return;
    }
    {
        QMutexLocker locker(&loadedClassesMutex);
        const auto loaded = loadedPrincipalClasses.constFind(m_principalClassName);
        if (loaded != loadedPrincipalClasses.constEnd()) {
            const QString library = infoString(*bundle, "CFBundleExecutable");
            // The same library may be named again by a second proxy; a different file, or a
            // missing one with its empty canonical path, leaves this object a shell.
            if (QFileInfo(bundle->resourceRoot() + library).canonicalFilePath() != loaded.value()) {
                logLine(QStringLiteral("class %@ already exists"), {m_principalClassName});
                return;
            }
        }
    }
    // From here state() answers unloaded rather than shell, and the rest is read without loading
    // the library.
    m_pluginBundle = std::move(bundle);
    m_label = infoString(*m_pluginBundle, "NSPrefPaneIconLabel");
    if (m_label.isEmpty())
        m_label = m_identifier;
    QString iconFile = infoString(*m_pluginBundle, "NSPrefPaneIconFile");
    if (iconFile.isEmpty())
        iconFile = m_identifier;
    m_icon = iconImage(*m_pluginBundle, iconFile);
    m_category = infoString(*m_pluginBundle, "TRVPrefPaneCategory");
    m_version = infoString(*m_pluginBundle, "TRVPrefPaneVersion");
    m_helpURL = infoString(*m_pluginBundle, "TRVPrefPaneHelpURL");
}

TRVPlugInPreferencePane::~TRVPlugInPreferencePane() = default;

QString TRVPlugInPreferencePane::applicationPlugInsFolder()
{
    // A program /opt/x/bin/app gives /opt/x/lib/app/plugins.
    const QString program = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
    return QDir::cleanPath(QCoreApplication::applicationDirPath() + QStringLiteral("/../lib/") + program
                           + QStringLiteral("/plugins"));
}

// Accepts a path only inside the plug-in folder, and only if the path, the folders between, the
// plug-in folder itself and the entries found in the bundle pass isKeptByItsOwner. Paths are made
// canonical first, so links and .. are resolved before the comparison; a path that does not exist
// becomes empty and is refused.
bool TRVPlugInPreferencePane::isTrustedPlugInPath(const QString& path, QString* reason)
{
    const QString folder = QFileInfo(applicationPlugInsFolder()).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    if (folder.isEmpty() || canonical.isEmpty() || !isInside(canonical, folder)) {
        if (reason)
            *reason = QStringLiteral("%1 is not in the application's plug-in folder").arg(path);
        return false;
    }
    // For folder/a/b this checks b, then a, and stops at the folder; it ends because canonical was
    // found to lie inside.
    for (QString step = canonical; step != folder; step = QFileInfo(step).path()) {
        if (!isKeptByItsOwner(QFileInfo(step), reason))
            return false;
    }
    if (!isKeptByItsOwner(QFileInfo(folder), reason))
        return false;
    QDirIterator contents(canonical, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                          QDirIterator::Subdirectories);
    while (contents.hasNext()) {
        const QFileInfo entry(contents.next());
        // A link may lead out of the plug-in folder; what it leads to is what gets loaded.
        const QString target = entry.canonicalFilePath();
        if (target.isEmpty() || !isInside(target, folder)) {
            if (reason)
                *reason = QStringLiteral("%1 leads out of the application's plug-in folder").arg(entry.filePath());
            return false;
        }
        if (!isKeptByItsOwner(QFileInfo(target), reason))
            return false;
    }
    return true;
}

TRVPlugInPreferencePane::State TRVPlugInPreferencePane::state() const
{
    if (!m_pluginBundle)
        return State::shell;
    return m_prefPane ? State::loaded : State::unloaded;
}

// Needs m_pluginBundle to be set. The name has to be a plain file name so that the path stays
// directly in the resource root, which must end in a slash because the two are simply joined.
QString TRVPlugInPreferencePane::libraryPath() const
{
    const QString name = infoString(*m_pluginBundle, "CFBundleExecutable");
    if (name.isEmpty() || name.contains(u'/') || name == QStringLiteral("..") || name == QStringLiteral("."))
        return {};
    return m_pluginBundle->resourceRoot() + name;
}

// Makes the pane on first need and hands back the same one afterwards. A failed attempt is not
// remembered: the next call runs the checks again and logs again.
std::shared_ptr<TRVPrefPaneProtocol> TRVPlugInPreferencePane::prefPane() const
{
    if (m_prefPane || !m_pluginBundle)
        return m_prefPane;
    const QString bundlePath = QDir::cleanPath(m_pluginBundle->resourceRoot());
    const QString library = libraryPath();
    if (library.isEmpty()) {
        logLine(QStringLiteral("plug-in %@ names no library"), {bundlePath});
        return nullptr;
    }
    // Checked again here: this is where code gets loaded, whoever made the proxy.
    QString reason;
    if (!isTrustedPlugInPath(bundlePath, &reason)) {
        logLine(QStringLiteral("plug-in %@ refused: %@"), {bundlePath, reason});
        return nullptr;
    }
    QPluginLoader loader(library);
    // The metadata can be read without running the library's code, so a foreign plug-in is turned
    // away before instance() loads it. Destroying the loader does not unload the library, which
    // the pane still needs.
    if (loader.metaData().value(QStringLiteral("IID")).toString() != QLatin1String(TRVPrefPaneBundleProtocol_iid)) {
        logLine(QStringLiteral("plug-in %@ is no preference pane plug-in"), {library});
        return nullptr;
    }
    QObject* principal = loader.instance();
    if (!principal) {
        logLine(QStringLiteral("plug-in %@ could not be loaded: %@"), {library, loader.errorString()});
        return nullptr;
    }
    auto* factory = qobject_cast<TRVPrefPaneBundleProtocol*>(principal);
    if (!factory || QLatin1String(principal->metaObject()->className()) != m_principalClassName) {
        logLine(QStringLiteral("plug-in %@ has no principal class %@"), {library, m_principalClassName});
        return nullptr;
    }
    {
        // The class is in the process from here on, so it is recorded even if the pane then fails
        // to be made.
        QMutexLocker locker(&loadedClassesMutex);
        loadedPrincipalClasses.insert(m_principalClassName, QFileInfo(library).canonicalFilePath());
    }
    std::shared_ptr<TRVPrefPaneProtocol> pane = factory->initWithBundle(bundlePath);
    if (!pane)
        return nullptr;
    // Stored before loadMainView runs, so a call back into this proxy finds the pane instead of
    // making a second one.
    m_prefPane = pane;
    if (pane->respondsTo(Hook::loadMainView))
        pane->loadMainView();
    return m_prefPane;
}

QWidget* TRVPlugInPreferencePane::mainView() const
{
    if (m_pluginBundle) {
        const std::shared_ptr<TRVPrefPaneProtocol> pane = prefPane();
        return pane ? pane->mainView() : nullptr;
    }
    return m_mainView;
}

void TRVPlugInPreferencePane::setMainView(QWidget* view)
{
    // A view set from outside counts for a shell only; with a bundle, mainView() asks the pane.
    if (!m_pluginBundle)
        m_mainView = view;
}

quint64 TRVPlugInPreferencePane::sortOrder() const
{
    // Even this question loads the plug-in on first use; 0 stands in when there is no pane.
    const std::shared_ptr<TRVPrefPaneProtocol> pane = prefPane();
    return pane ? pane->sortOrder() : 0;
}

void TRVPlugInPreferencePane::setSortOrder(quint64 sortOrder)
{
    if (const std::shared_ptr<TRVPrefPaneProtocol> pane = prefPane())
        pane->setSortOrder(sortOrder);
}

bool TRVPlugInPreferencePane::respondsTo(Hook hook) const
{
    // The proxy answers loadMainView itself; every other hook is the pane's.
    if (hook == Hook::loadMainView)
        return true;
    const std::shared_ptr<TRVPrefPaneProtocol> pane = prefPane();
    return pane && pane->respondsTo(hook);
}

void TRVPlugInPreferencePane::loadMainView()
{
    const std::shared_ptr<TRVPrefPaneProtocol> pane = prefPane();
    if (pane && pane->respondsTo(Hook::loadMainView))
        pane->loadMainView();
}

void TRVPlugInPreferencePane::willSelect()
{
    if (const auto pane = prefPane())
        pane->willSelect();
}

void TRVPlugInPreferencePane::didSelect()
{
    if (const auto pane = prefPane())
        pane->didSelect();
}

void TRVPlugInPreferencePane::willUnselect()
{
    if (const auto pane = prefPane())
        pane->willUnselect();
}

void TRVPlugInPreferencePane::didUnselect()
{
    if (const auto pane = prefPane())
        pane->didUnselect();
}

bool TRVPlugInPreferencePane::shouldResize() const
{
    const auto pane = prefPane();
    return pane && pane->shouldResize();
}

QSizeF TRVPlugInPreferencePane::minSize() const
{
    const auto pane = prefPane();
    // Without a pane the answer is an invalid size, not 0 x 0.
    return pane ? pane->minSize() : QSizeF();
}

QSizeF TRVPlugInPreferencePane::maxSize() const
{
    const auto pane = prefPane();
    return pane ? pane->maxSize() : QSizeF();
}

QSizeF TRVPlugInPreferencePane::standardSize() const
{
    const auto pane = prefPane();
    return pane ? pane->standardSize() : QSizeF();
}

void TRVPlugInPreferencePane::panelDidBecomeMain()
{
    if (const auto pane = prefPane())
        pane->panelDidBecomeMain();
}

QString TRVPlugInPreferencePane::categoryDisplayName() const
{
    const auto pane = prefPane();
    // The pane's own text wins if it offers the hook; otherwise the proxy's category() stands in.
    if (pane && pane->respondsTo(Hook::categoryDisplayName))
        return pane->categoryDisplayName();
    return category();
}
