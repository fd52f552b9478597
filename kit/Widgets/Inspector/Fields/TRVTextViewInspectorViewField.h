#pragma once

#include "Inspector/Fields/TRVTextViewInspectorField.h"

#include <QPointer>
#include <QWidget>

// A field that shows its value in a control hosted by the inspector: it owns the control, made by
// the kind's viewForField, and three flags that tell the inspector how to place it. Each kind
// turns the value into the control's state and writes the user's changes back through "value".
class TRVTextViewInspectorViewField : public TRVTextViewInspectorField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorViewField)

    ~TRVTextViewInspectorViewField() override;

    // The designated initializer: the given view, or a new one from viewForField.
    void initWithIdentifierFieldViewPlaceholderAndLabel(const QString& identifier, QWidget* view,
                                                        const QString& placeholder,
                                                        const TRVTextViewInspectorFieldLabelPtr& label);
    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    static std::shared_ptr<TRVTextViewInspectorViewField> viewFieldWithIdentifierFieldViewAndLabel(
        const QString& identifier, QWidget* view, const TRVTextViewInspectorFieldLabelPtr& label);
    // A horizontal rule that follows the width of its superview; identified by the time it was made.
    static std::shared_ptr<TRVTextViewInspectorViewField> separatorField();
    static std::shared_ptr<TRVTextViewInspectorViewField> separatorFieldWithIdentifier(const QString& identifier);

    std::shared_ptr<TRVTextViewInspectorField> copy() const override;
    bool shouldBeVisibleWithEditableState(bool isEditable) const override;
    void setDelegate(const std::shared_ptr<TRVTextViewInspectorFieldDelegate>& delegate) override;
    // Sets the flag and enables or disables the control; "isEnabled" set by key comes here.
    void setIsEnabled(bool isEnabled);

    QWidget* view() const { return m_view; }
    // The field owns the view until the inspector that hosts it deletes it.
    void setView(QWidget* view);
    bool viewShouldAlwaysBeVisible() const { return m_viewShouldAlwaysBeVisible; }
    void setViewShouldAlwaysBeVisible(bool visible) { m_viewShouldAlwaysBeVisible = visible; }
    bool viewShouldNotShowAtAttachmentPosition() const { return m_viewShouldNotShowAtAttachmentPosition; }
    void setViewShouldNotShowAtAttachmentPosition(bool notShown) { m_viewShouldNotShowAtAttachmentPosition = notShown; }
    bool viewWidthShouldBeAdjusted() const { return m_viewWidthShouldBeAdjusted; }
    void setViewWidthShouldBeAdjusted(bool adjusted) { m_viewWidthShouldBeAdjusted = adjusted; }

protected:
    // The control for a new field of this kind, asked while the field is initialized; none here.
    virtual QWidget* viewForField() { return nullptr; }
    // Writes the user's new value to the field and through the "value" binding.
    void takeValueFromControl(const QVariant& value);
    std::weak_ptr<TRVTextViewInspectorViewField> weakSelf();

private:
    QPointer<QWidget> m_view;
    bool m_viewShouldAlwaysBeVisible = false;
    bool m_viewShouldNotShowAtAttachmentPosition = false;
    bool m_viewWidthShouldBeAdjusted = false;
};
