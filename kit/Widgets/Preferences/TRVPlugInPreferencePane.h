#pragma once

#include "Preferences/TRVPrefPaneProtocol.h"

#include "Bundle/Bundle.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>

// Stands in for the pane of a plug-in bundle. It answers the pane's identity (identifier, label,
// icon, category, version, help address) from the bundle's Info dictionary without loading any
// code, and loads the plug-in library only when the pane itself is needed: its view, its place in
// the toolbar or one of its hooks, which it then passes on.
//
// A plug-in bundle is a folder: "Info.plist" (string-table form) with the keys below, the library
// named by "CFBundleExecutable" beside it, and its images in "images/". Code is loaded only from
// the application's own plug-in folder, and only when nobody but its owner (the user or root) can
// write the bundle or the folders above it up to the plug-in folder.
class TRVPlugInPreferencePane : public TRVPrefPaneProtocol
{
public:
    // Shell: the bundle was unusable (no principal class, or a clashing one); unloaded: the bundle is
    // kept and no code is loaded; loaded: the plug-in's pane exists.
    enum class State { shell, unloaded, loaded };

    // Reads the bundle in that folder; a bundle without principal class, or whose principal class
    // was loaded from another library already, gives a shell that answers only its identifier.
    explicit TRVPlugInPreferencePane(const QString& bundlePath);
    ~TRVPlugInPreferencePane() override;

    // The application's plug-in folder: lib/<program name>/plugins beside the program's bin folder.
    static QString applicationPlugInsFolder();
    // Whether code may be loaded from the file or folder at the path: it lies in the application's
    // plug-in folder, and neither it, nor anything in it, nor a folder between it and the plug-in
    // folder can be written by anybody but its owner, who is the user or root. The reason otherwise.
    static bool isTrustedPlugInPath(const QString& path, QString* reason = nullptr);

    State state() const;
    const Bundle* bundle() const { return m_pluginBundle.get(); }
    const Bundle* pluginBundle() const { return m_pluginBundle.get(); }

    QString identifier() const override { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    QString label() const override { return m_label; }
    void setLabel(const QString& label) { m_label = label; }
    QImage icon() const override { return m_icon; }
    void setIcon(const QImage& icon) { m_icon = icon; }
    QString category() const override { return m_category; }
    void setCategory(const QString& category) { m_category = category; }
    QString version() const { return m_version; }
    void setVersion(const QString& version) { m_version = version; }
    QString helpURL() const { return m_helpURL; }
    void setHelpURL(const QString& helpURL) { m_helpURL = helpURL; }

    // The plug-in's pane, loaded on first use; none for a shell or when loading fails (it is tried
    // again at the next need).
    std::shared_ptr<TRVPrefPaneProtocol> prefPane() const;
    void setPrefPane(const std::shared_ptr<TRVPrefPaneProtocol>& pane) { m_prefPane = pane; }

    // The plug-in pane's view; a shell answers the view set from outside.
    QWidget* mainView() const override;
    // Ignored while there is a plug-in bundle.
    void setMainView(QWidget* view);

    // Passed on to the plug-in's pane, loading it.
    quint64 sortOrder() const override;
    void setSortOrder(quint64 sortOrder) override;
    bool respondsTo(Hook hook) const override;
    void loadMainView() override;
    void willSelect() override;
    void didSelect() override;
    void willUnselect() override;
    void didUnselect() override;
    bool shouldResize() const override;
    QSizeF minSize() const override;
    QSizeF maxSize() const override;
    QSizeF standardSize() const override;
    void panelDidBecomeMain() override;
    QString categoryDisplayName() const override;

private:
    QString libraryPath() const;

    QString m_identifier;
    QPointer<QWidget> m_mainView;
    QString m_label;
    QImage m_icon;
    QString m_category;
    QString m_version;
    QString m_helpURL;
    std::unique_ptr<Bundle> m_pluginBundle;
    mutable std::shared_ptr<TRVPrefPaneProtocol> m_prefPane;
    QString m_principalClassName;
};
