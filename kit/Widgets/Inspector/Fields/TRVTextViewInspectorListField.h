#pragma once

#include "Inspector/Fields/TRVTextViewInspectorCompoundField.h"

#include "KeyValueCoding/KeyValueObserving.h"

class TRVTextViewInspectorListField;

// Told when a list field gains or loses a row; the defaults do nothing.
class TRVTextViewInspectorListFieldDelegate
{
public:
    virtual ~TRVTextViewInspectorListFieldDelegate() = default;
    virtual void listFieldDidInsertRowAtIndex(TRVTextViewInspectorListField& listField,
                                              const TRVTextViewInspectorFieldPtr& row, qsizetype index);
    // Sent while the removed row is still alive.
    virtual void listFieldDidRemoveRowAtIndex(TRVTextViewInspectorListField& listField,
                                              const TRVTextViewInspectorFieldPtr& row, qsizetype index);
};

// A to-many relationship shown as rows, one per related object of an array controller, each row a
// copy of the template. Rows follow the controller's arranged objects as they are set, inserted,
// removed and replaced; default labels that no related object uses get an empty row each.
class TRVTextViewInspectorListField : public TRVTextViewInspectorCompoundField, public KeyValueObserver
{
public:
    TRV_INSPECTOR_FIELD(TRVTextViewInspectorListField)

    ~TRVTextViewInspectorListField() override;

    // Follows the object's "arrangedObjects" until unbind; the rows are built at once.
    void bindToObjectControllerKeyModelKeyPathForValueModelKeyPathForLabel(const QVariant& object,
                                                                           const QString& controllerKey,
                                                                           const QString& modelKeyPathForValue,
                                                                           const QString& modelKeyPathForLabel);
    void unbindController();
    void observeValueForKeyPath(const QString& keyPath, KeyValueCoding* object, const KeyValueChange& change,
                                void* context) override;

    // False while the controller has related objects and cannot both add and remove.
    bool isEnabled() const override;
    // A list makes one template row per element; other values are ignored.
    void setValue(const QVariant& value) override;
    bool canAdd() const;
    bool canRemove() const;
    QVariant observableController() const { return m_observableObject; }

    QList<TRVTextViewInspectorFieldPtr> allRows() const { return allFields(); }
    TRVTextViewInspectorFieldPtr rowAtIndex(qsizetype index) const { return fieldAtIndex(index); }
    void insertRowAtIndex(qsizetype index) { insertRowAtIndexWithLabel(index, nullptr); }
    TRVTextViewInspectorFieldPtr insertRowAtIndexWithLabel(qsizetype index,
                                                           const TRVTextViewInspectorFieldLabelPtr& label);
    TRVTextViewInspectorFieldPtr addRow();
    void removeRowAtIndex(qsizetype index);
    // The row must be one of the rows.
    void removeRow(const TRVTextViewInspectorField* row);
    void removeAllRows();

    TRVTextViewInspectorFieldPtr entryFieldTemplate() const { return m_entryFieldTemplate; }
    void setEntryFieldTemplate(const TRVTextViewInspectorFieldPtr& field) { m_entryFieldTemplate = field; }
    QList<TRVTextViewInspectorFieldLabelPtr> defaultLabels() const { return m_defaultLabels; }
    void setDefaultLabels(const QList<TRVTextViewInspectorFieldLabelPtr>& labels) { m_defaultLabels = labels; }
    QString controllerKey() const { return m_controllerKey; }
    void setControllerKey(const QString& key) { m_controllerKey = key; }
    QString modelKeyPathForValue() const { return m_modelKeyPathForValue; }
    void setModelKeyPathForValue(const QString& keyPath) { m_modelKeyPathForValue = keyPath; }
    QString modelKeyPathForLabel() const { return m_modelKeyPathForLabel; }
    void setModelKeyPathForLabel(const QString& keyPath) { m_modelKeyPathForLabel = keyPath; }

protected:
    // The related objects: the bound object's value for the controller key; empty when none.
    QVariantList relatedObjects() const;

private:
    TRVTextViewInspectorFieldPtr insertBoundRowAtIndex(qsizetype index, const QVariant& relatedObject);
    void unbindAndRemoveRowAtIndex(qsizetype index);
    void rebuildRows();

    TRVTextViewInspectorFieldPtr m_entryFieldTemplate;
    QList<TRVTextViewInspectorFieldLabelPtr> m_defaultLabels;
    QVariant m_observableObject;
    QString m_controllerKey;
    QString m_modelKeyPathForValue;
    QString m_modelKeyPathForLabel;
    // The flags the rows made during one notification take.
    bool m_rowsEditable = false;
    bool m_rowsEnabled = true;
};
