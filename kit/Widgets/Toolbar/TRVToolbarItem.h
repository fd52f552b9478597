#pragma once

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class TRVToolbar;

// One item of a TRVToolbar: a button with an image and a label that sends its action, or a view
// of its own (a search field, a pop-up button). An item lives as long as its toolbar shows it.
class TRVToolbarItem : public QObject
{
    Q_OBJECT

public:
    explicit TRVToolbarItem(const QString& itemIdentifier);
    ~TRVToolbarItem() override;

    QString itemIdentifier() const { return m_itemIdentifier; }
    TRVToolbar* toolbar() const { return m_toolbar; }

    QString label() const { return m_label; }
    void setLabel(const QString& label);
    // The name in the customisation dialog; the label unless set.
    QString paletteLabel() const { return m_paletteLabel.isEmpty() ? m_label : m_paletteLabel; }
    void setPaletteLabel(const QString& label) { m_paletteLabel = label; }
    virtual QString toolTip() const { return m_toolTip; }
    virtual void setToolTip(const QString& toolTip);
    virtual QImage image() const { return m_image; }
    virtual void setImage(const QImage& image);

    // The item's own view, shown instead of a button. Not owned: the toolbar hands it back to its
    // window when the item leaves.
    QWidget* view() const { return m_view; }
    void setView(QWidget* view);
    QSizeF minSize() const { return m_minSize; }
    void setMinSize(QSizeF size) { m_minSize = size; }
    QSizeF maxSize() const { return m_maxSize; }
    void setMaxSize(QSizeF size) { m_maxSize = size; }

    // The selector sent and its receiver; without a target the action goes to the first responder.
    virtual QString action() const { return m_action; }
    virtual void setAction(const QString& action) { m_action = action; }
    virtual QObject* target() const { return m_target; }
    virtual void setTarget(QObject* target) { m_target = target; }
    // Sends the action; an empty action sends nothing.
    void sendAction();

    bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool isEnabled);

    // What the item shows as in a menu (text-only toolbars); owned.
    QAction* menuFormRepresentation() const { return m_menuFormRepresentation.get(); }
    void setMenuFormRepresentation(std::unique_ptr<QAction> item);

    // Called by the toolbar whenever its state may have changed: enables the item by the toolbar's
    // delegate; without one, by whether the target (or the first responder) answers the action.
    virtual void validate();

Q_SIGNALS:
    void changed();

protected:
    // The window the item's view or toolbar is in, for the first responder.
    QWidget* window() const;

private:
    friend class TRVToolbar;

    QString m_itemIdentifier;
    TRVToolbar* m_toolbar = nullptr;
    QString m_label;
    QString m_paletteLabel;
    QString m_toolTip;
    QImage m_image;
    QPointer<QWidget> m_view;
    QSizeF m_minSize;
    QSizeF m_maxSize;
    QString m_action;
    QPointer<QObject> m_target;
    bool m_isEnabled = true;
    std::unique_ptr<QAction> m_menuFormRepresentation;
    // The toolbar's button for an item without a view.
    QPointer<QAction> m_toolbarAction;
};
