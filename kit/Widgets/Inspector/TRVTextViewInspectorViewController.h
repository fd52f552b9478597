#pragma once

#include <QPointer>
#include <QWidget>

// Holds the two views that replace the inspector's form: one for no selection and one for a
// selection of several objects. Built in code; there is one shared instance.
class TRVTextViewInspectorViewController
{
public:
    static TRVTextViewInspectorViewController& sharedTextViewInspectorViewController();
    static QWidget* noSelectionView();
    static QWidget* multipleSelectionView();

private:
    TRVTextViewInspectorViewController() = default;
    // A view is made again when the inspector that showed it was destroyed with it.
    static QWidget* makeView(const QString& text);

    QPointer<QWidget> m_noSelectionView;
    QPointer<QWidget> m_multipleSelectionView;
};
