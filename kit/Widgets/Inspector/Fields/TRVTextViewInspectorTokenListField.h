#pragma once

#include "Inspector/Fields/TRVTextViewInspectorListField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"

#include "Controls/TokenField.h"

class TRVTextViewInspectorTokenListField;

// One row of a token-list field: a borderless token field that edits one related object.
class TRVTextViewInspectorTokenListFieldItem : public TRVTextViewInspectorViewField
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorTokenListFieldItem)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;
    // The token field's delegate follows the row's.
    void setDelegate(const std::shared_ptr<TRVTextViewInspectorFieldDelegate>& delegate) override;
    void setIsEditable(bool isEditable);
    void setPlaceholder(const QString& placeholder) override;
    // The token field's text while the row has a value.
    QString notEditableReplacementString() const override;

    // Also binds the token field's "value" to the related object's value, and the row's label to
    // the related object's label key path.
    void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
              const TRVBindingInfo& options = {}) override;
    void unbind(const QString& binding) override;

    TokenField* tokenField() const { return qobject_cast<TokenField*>(view()); }
    std::shared_ptr<TRVTextViewInspectorTokenListField> tokenListField() const;

protected:
    QWidget* viewForField() override;
};

// A list field whose rows are token fields: ending the edit of a row inserts, replaces or removes
// its related object in the controller, and Return opens a new row below.
class TRVTextViewInspectorTokenListField : public TRVTextViewInspectorListField,
                                           public TRVTextViewInspectorFieldDelegate,
                                           public TokenFieldDelegate
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorTokenListField)

    void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                               const TRVTextViewInspectorFieldLabelPtr& label) override;

    bool controlTextShouldEndEditing(TokenField& field) override;
    void controlTextDidChange(TokenField& field) override;
    // What goes into the controller for a row's first token: the token itself unless a subclass
    // makes a model object of it.
    virtual QVariant objectToInsertWithProposedObjectFieldAtIndexLabel(const QVariant& proposedObject,
                                                                       const TRVTextViewInspectorFieldPtr& row,
                                                                       qsizetype rowIndex,
                                                                       const TRVTextViewInspectorFieldLabelPtr& label);

private:
    qsizetype indexOfRowWithTokenField(const TokenField& field) const;
    static bool rowHasValue(const TRVTextViewInspectorField& row);

    // Ending an edit changes the controller, whose rows may end edits again: one at a time.
    bool m_isEndingEdit = false;
};
