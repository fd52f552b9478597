#pragma once

#include "Bindings/Binding.h"
#include "KeyValueCoding/KeyValueCoding.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

// A controller of one view, built on first use, with hooks around the building for subclasses.
// It represents one object ("representedObject", which a view may bind), and passes the key
// presses that reach it on to its next responder.
class TRVViewController : public QObject, public KeyValueCoding, public TRVBindable
{
public:
    STV_KEY_VALUE_CODING(TRVViewController)

    explicit TRVViewController(QObject* parent = nullptr);
    ~TRVViewController() override;

    QVariant representedObject() const { return m_representedObject; }
    void setRepresentedObject(const QVariant& object);

    // Not owned; where unhandled key presses go next.
    QObject* nextResponder() const { return m_nextResponder; }
    void setNextResponder(QObject* responder) { m_nextResponder = responder; }

    Binding& bindings() { return m_bindings; }
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override
    {
        return m_bindings.infoForBinding(binding);
    }

    // The view, built by loadView() on first request.
    QWidget* view();
    bool isViewLoaded() const { return !m_view.isNull(); }
    // Hands the controller a view it owns from now on.
    void setView(QWidget* view);

    // viewWillLoad(), then buildView(), then viewDidLoad().
    void loadView();

protected:
    virtual void viewWillLoad() { }
    virtual void viewDidLoad() { }
    // Builds the view in code; the base builds an empty one.
    virtual QWidget* buildView();
    // Called after the represented object changed.
    virtual void representedObjectDidChange() { }

    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_view;
    QVariant m_representedObject;
    QPointer<QObject> m_nextResponder;
    Binding m_bindings{this};
};
