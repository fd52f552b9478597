#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

// A controller of one view, built on first use, with hooks around the building for subclasses.
class TRVViewController : public QObject
{
public:
    explicit TRVViewController(QObject* parent = nullptr);
    ~TRVViewController() override;

    // The view, built by loadView() on first request.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Hands the controller a view it owns from now on.
    void setView(QWidget* view);

    // viewWillLoad(), then buildView(), then viewDidLoad().
    void loadView();

protected:
    virtual void viewWillLoad() {}
    virtual void viewDidLoad() {}
    // Builds the view in code; the base builds an empty one.
    virtual QWidget* buildView();

private:
    QPointer<QWidget> m_view;
};
