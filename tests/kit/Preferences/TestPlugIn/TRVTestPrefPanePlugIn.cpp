/*
 * Supplies a pane with the bare minimum for a host to load: the plug-in's factory ignores the
 * bundle path and returns a new pane on each call. The pane starts without a view, so mainView
 * gives null until loadMainView has run.
 */
#include "TRVTestPrefPanePlugIn.h"

#include <QWidget>

namespace {

class TestPane : public TRVPrefPaneProtocol
{
public:
    QString identifier() const override { return QStringLiteral("org.stavelo.test.TestPane"); }
    QWidget* mainView() const override { return m_view.get(); }
    // The window shows the proxy's label, icon and category, read from the bundle.
    QString label() const override { return {}; }
    QImage icon() const override { return {}; }
    QString category() const override { return {}; }
    quint64 sortOrder() const override { return m_sortOrder; }
    void setSortOrder(quint64 sortOrder) override { m_sortOrder = sortOrder; }
    bool respondsTo(Hook hook) const override { return hook == Hook::loadMainView; }
    void loadMainView() override
    {
        // A repeated call keeps the first view, so pointers already taken from mainView stay
        // valid.
        if (m_view)
            return;
        m_view = std::make_unique<QWidget>();
        m_view->setObjectName(QStringLiteral("TestPaneView"));
        m_view->resize(320, 160);
    }

private:
    // The pane owns the view, so mainView lends a pointer that ends with the pane.
    std::unique_ptr<QWidget> m_view;
    quint64 m_sortOrder = 0;
};

} // namespace

std::shared_ptr<TRVPrefPaneProtocol> TRVTestPrefPanePlugIn::initWithBundle(const QString&)
{
    return std::make_shared<TestPane>();
}
