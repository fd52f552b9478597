/*
 * Supplies two placeholder widgets, each a centred grey message, for when there is no single
 * object to inspect. Each is made on first request, kept in the shared controller and handed out
 * again on later calls.
 */
#include "Inspector/TRVTextViewInspectorViewController.h"

#include "Bundle/Bundle.h"

#include <QLabel>
#include <QVBoxLayout>

TRVTextViewInspectorViewController& TRVTextViewInspectorViewController::sharedTextViewInspectorViewController()
{
    // Made once, on first use; a function-local static is created under a lock.
    static TRVTextViewInspectorViewController controller;
    return controller;
}

QWidget* TRVTextViewInspectorViewController::makeView(const QString& text)
{
    // Created without a parent, so it belongs to whoever places it in a window. The label becomes
    // its child through the layout.
    auto* view = new QWidget;
    auto* layout = new QVBoxLayout(view);
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    QFont font = label->font();
    font.setPixelSize(13);
    label->setFont(font);
    label->setStyleSheet(QStringLiteral("color: #808080"));
    layout->addWidget(label);
    view->resize(200, 40);
    // Starts hidden, so whoever puts it on screen has to show it.
    view->hide();
    return view;
}

QWidget* TRVTextViewInspectorViewController::noSelectionView()
{
    auto& shared = sharedTextViewInspectorViewController();
    // The QPointer turns null when the widget is deleted, so this one test covers both first use
    // and a lost view.
    if (!shared.m_noSelectionView)
        shared.m_noSelectionView = makeView(Bundle::mainBundle().localizedString(
            QStringLiteral("TRVTextViewInspectorNoSelectionView"), QStringLiteral("TRVTextViewInspector"),
            QStringLiteral("No Selection")));
    return shared.m_noSelectionView;
}

QWidget* TRVTextViewInspectorViewController::multipleSelectionView()
{
    auto& shared = sharedTextViewInspectorViewController();
    if (!shared.m_multipleSelectionView)
        shared.m_multipleSelectionView = makeView(Bundle::mainBundle().localizedString(
            QStringLiteral("TRVTextViewInspectorMultipleSelectionView"), QStringLiteral("TRVTextViewInspector"),
            QStringLiteral("Multiple Selection")));
    return shared.m_multipleSelectionView;
}
