#pragma once

#include "Inspector/Fields/TRVTextViewInspectorFieldLabel.h"

#include "Bindings/Binding.h"
#include "Bindings/ManagedObjectContext.h"
#include "KeyValueCoding/KeyValueCoding.h"
#include "ManagedObjectModel/ManagedObjectModel.h"

#include <QList>
#include <QPointer>
#include <QRectF>

#include <memory>

class QMenu;
class TRVPopUpButton;
class TRVTextViewInspectorField;
class TRVTextViewInspectorTextField;

// What a field may ask of the inspector that shows it.
class TRVTextViewInspectorFieldHost
{
public:
    virtual ~TRVTextViewInspectorFieldHost() = default;
    // Redraws the text field's value from its display string.
    virtual void updateDisplayOfTextField(TRVTextViewInspectorTextField& field) = 0;
};

// Told when the user picks another label for a field; the default does nothing.
class TRVTextViewInspectorFieldDelegate
{
public:
    virtual ~TRVTextViewInspectorFieldDelegate() = default;
    virtual void inspectorFieldDidChangeLabelSelection(TRVTextViewInspectorField& field,
                                                       const TRVTextViewInspectorFieldLabelPtr& label);
};

// Declares the factories of a field kind; each makes an instance of the class it is named on.
#define TRV_INSPECTOR_FIELD(Class)                                                                                     \
    STV_KEY_VALUE_CODING(Class)                                                                                        \
    TRV_INSPECTOR_FIELD_FACTORIES(Class, override)

#define TRV_INSPECTOR_FIELD_FACTORIES(Class, Specifier)                                                                \
    static std::shared_ptr<Class> fieldWithIdentifierAndLabel(const QString& identifier,                               \
                                                              const TRVTextViewInspectorFieldLabelPtr& label)          \
    {                                                                                                                  \
        auto field = std::make_shared<Class>();                                                                        \
        field->initWithIdentifierAndLabel(identifier, label);                                                          \
        return field;                                                                                                  \
    }                                                                                                                  \
    static std::shared_ptr<Class> fieldWithIdentifierPlaceholderAndLabel(                                              \
        const QString& identifier, const QString& placeholder, const TRVTextViewInspectorFieldLabelPtr& label)         \
    {                                                                                                                  \
        auto field = std::make_shared<Class>();                                                                        \
        field->initWithIdentifierPlaceholderAndLabel(identifier, placeholder, label);                                  \
        return field;                                                                                                  \
    }                                                                                                                  \
    static std::shared_ptr<Class> fieldWithPropertyNameOfEntity(                                                       \
        const QString& propertyName, const std::shared_ptr<const EntityDescription>& entity)                           \
    {                                                                                                                  \
        auto field = std::make_shared<Class>();                                                                        \
        field->initWithPropertyNameOfEntity(propertyName, entity);                                                     \
        return field;                                                                                                  \
    }                                                                                                                  \
                                                                                                                       \
protected:                                                                                                             \
    virtual std::shared_ptr<TRVTextViewInspectorField> newInstance() const Specifier                                   \
    {                                                                                                                  \
        return std::make_shared<Class>();                                                                              \
    }                                                                                                                  \
                                                                                                                       \
public:

// One row of the form inspector: an identifier, a value delivered through the "value" binding and
// its value state, the flags that decide whether the inspector shows the row, the label in front
// of the value with an optional choice among several labels, and the placeholders. Kinds add how
// the value is shown and edited. Fields are made through the factories (TRV_INSPECTOR_FIELD) and
// held by std::shared_ptr; the links to the compound field, the inspector and the delegate are
// weak.
//
// Values: nothing, the null marker (BindingMarkers), one value, or a list or set of the selected
// objects' values (TRVInspectorFieldValue).
class TRVTextViewInspectorField : public KeyValueCoding,
                                  public TRVBindable,
                                  public std::enable_shared_from_this<TRVTextViewInspectorField>
{
public:
    STV_KEY_VALUE_CODING(TRVTextViewInspectorField)
    TRV_INSPECTOR_FIELD_FACTORIES(TRVTextViewInspectorField, )

    enum ValueState { OneValue = 0, MultipleValues = 1, NoSelection = 2, NoValue = 3 };

    TRVTextViewInspectorField();
    ~TRVTextViewInspectorField() override;
    TRVTextViewInspectorField(const TRVTextViewInspectorField&) = delete;
    TRVTextViewInspectorField& operator=(const TRVTextViewInspectorField&) = delete;

    // Initializers, run once on a new field by the factories. Kinds override the first.
    virtual void initWithIdentifierPlaceholderAndLabel(const QString& identifier, const QString& placeholder,
                                                       const TRVTextViewInspectorFieldLabelPtr& label);
    virtual void initWithIdentifierAndLabel(const QString& identifier, const TRVTextViewInspectorFieldLabelPtr& label);
    // The label and placeholder from the entity's model; without a property name both stay empty.
    void initWithPropertyNameOfEntity(const QString& propertyName,
                                      const std::shared_ptr<const EntityDescription>& entity);

    // A new field of the same class with the same identifier, placeholder, label and flags, but no
    // value; kinds get fresh controls.
    virtual std::shared_ptr<TRVTextViewInspectorField> copy() const;

    // The bindings "value" and "isValid".
    STV_EXPOSED_BINDINGS(TRVTextViewInspectorField)
    // Virtual so that a kind can bind its control along with the field (the token-list row).
    virtual void bind(const QString& binding, const QVariant& observedObject, const QString& keyPath,
                      const TRVBindingInfo& options = {});
    virtual void unbind(const QString& binding);
    std::optional<TRVBindingInfo> infoForBinding(const QString& binding) const override;

    bool isSeparator() const { return m_isSeparator; }
    bool hasLabel() const { return m_label != nullptr; }
    ValueState valueState() const;
    QList<TRVTextViewInspectorFieldLabelPtr> effectiveLabelArray() const;
    bool isSubFieldOf(const TRVTextViewInspectorField* field) const;

    virtual bool shouldBeVisibleWithEditableState(bool isEditable) const;
    virtual bool shouldBeEditableWithEditableState(bool isEditable) const { return isEditable; }
    virtual bool shouldBeEnabledWithEditableState(bool) const { return true; }
    void hasBecomeVisibleInInspector(const std::shared_ptr<TRVTextViewInspectorFieldHost>& inspector);
    // Re-checks the value; the base has nothing to check.
    virtual void validate() { }

    // Label choice.
    TRVPopUpButton* labelSelectionPopup();
    bool shouldDisplayLabelMenu() const;
    // The sorted label menu when there is more than one label, else null. Each item carries its
    // label as data and chooses it when triggered.
    std::unique_ptr<QMenu> labelMenu();
    std::unique_ptr<QMenu> createLabelMenu();
    void labelSelectionDidChange(const TRVTextViewInspectorFieldLabelPtr& chosenLabel);
    TRVTextViewInspectorFieldLabelPtr labelWithRepresentedObject(const QVariant& object) const;

    bool isEditable() const { return m_isEditable; }
    void setEditable(bool isEditable) { m_isEditable = isEditable; }
    bool isHidden() const { return m_isHidden; }
    void setHidden(bool isHidden) { m_isHidden = isHidden; }
    virtual bool isEnabled() const { return m_isEnabled; }
    void setEnabled(bool isEnabled) { m_isEnabled = isEnabled; }
    bool isValid() const { return m_isValid; }
    void setValid(bool isValid);
    QString identifier() const { return m_identifier; }
    void setIdentifier(const QString& identifier) { m_identifier = identifier; }
    QVariant value() const { return m_value; }
    virtual void setValue(const QVariant& value);
    TRVTextViewInspectorFieldLabelPtr label() const { return m_label; }
    void setLabel(const TRVTextViewInspectorFieldLabelPtr& label);
    QList<TRVTextViewInspectorFieldLabelPtr> labelArray() const { return m_labelArray; }
    void setLabelArray(const QList<TRVTextViewInspectorFieldLabelPtr>& labels) { m_labelArray = labels; }
    QVariant selectedRepresentedObjectOfLabel() const { return m_selectedRepresentedObjectOfLabel; }
    void setSelectedRepresentedObjectOfLabel(const QVariant& object);
    bool isLabelHidden() const { return m_isLabelHidden; }
    void setLabelHidden(bool isLabelHidden) { m_isLabelHidden = isLabelHidden; }
    bool shouldAppendNewline() const { return m_shouldAppendNewline; }
    void setShouldAppendNewline(bool append) { m_shouldAppendNewline = append; }
    bool suppressFieldIfNotEditable() const { return m_suppressFieldIfNotEditable; }
    void setSuppressFieldIfNotEditable(bool suppress) { m_suppressFieldIfNotEditable = suppress; }
    double minimumHeight() const { return m_minimumHeight; }
    void setMinimumHeight(double points) { m_minimumHeight = points; }
    double insetValue() const { return m_insetValue; }
    void setInsetValue(double points) { m_insetValue = points; }
    virtual QString notEditableReplacementString() const { return m_notEditableReplacementString; }
    void setNotEditableReplacementString(const QString& text) { m_notEditableReplacementString = text; }
    std::shared_ptr<TRVTextViewInspectorField> compoundField() const { return m_compoundField.lock(); }
    void setCompoundField(const std::shared_ptr<TRVTextViewInspectorField>& field) { m_compoundField = field; }
    std::shared_ptr<const EntityDescription> entity() const { return m_entity; }
    void setEntity(const std::shared_ptr<const EntityDescription>& entity) { m_entity = entity; }
    QString placeholder() const { return m_placeholder; }
    virtual void setPlaceholder(const QString& placeholder) { m_placeholder = placeholder; }
    QString defaultPlaceholder() const { return m_defaultPlaceholder; }
    void setDefaultPlaceholder(const QString& placeholder) { m_defaultPlaceholder = placeholder; }
    QRectF lineFragmentRect() const { return m_lineFragmentRect; }
    void setLineFragmentRect(const QRectF& rect) { m_lineFragmentRect = rect; }
    bool suppressMinimumHeight() const { return m_suppressMinimumHeight; }
    void setSuppressMinimumHeight(bool suppress) { m_suppressMinimumHeight = suppress; }
    bool conditionallySetsHidden() const { return m_conditionallySetsHidden; }
    void setConditionallySetsHidden(bool hides) { m_conditionallySetsHidden = hides; }
    std::shared_ptr<TRVTextViewInspectorFieldDelegate> delegate() const { return m_delegate.lock(); }
    virtual void setDelegate(const std::shared_ptr<TRVTextViewInspectorFieldDelegate>& delegate)
    {
        m_delegate = delegate;
    }
    ManagedObjectContextHandle managedObjectContext() const { return m_managedObjectContext; }
    void setManagedObjectContext(const ManagedObjectContextHandle& context) { m_managedObjectContext = context; }
    // Kept for clients; the kit does not read it.
    std::shared_ptr<void> dataSource() const { return m_dataSource.lock(); }
    void setDataSource(const std::shared_ptr<void>& dataSource) { m_dataSource = dataSource; }
    std::shared_ptr<TRVTextViewInspectorFieldHost> textViewInspector() const { return m_textViewInspector.lock(); }
    void setTextViewInspector(const std::shared_ptr<TRVTextViewInspectorFieldHost>& inspector)
    {
        m_textViewInspector = inspector;
    }

    bool automaticallyNotifiesObserversForKey(const QString& key) const override;

protected:
    void setSeparator(bool isSeparator) { m_isSeparator = isSeparator; }
    // Holds a value without the kind's display and validation (the display string's choice).
    void storeValue(const QVariant& value);
    Binding& bindings() { return m_bindings; }

private:
    bool m_isSeparator = false;
    bool m_isEditable = false;
    bool m_isHidden = false;
    bool m_isEnabled = true;
    bool m_isValid = true;
    QString m_identifier;
    QVariant m_value;
    TRVTextViewInspectorFieldLabelPtr m_label;
    QList<TRVTextViewInspectorFieldLabelPtr> m_labelArray;
    QVariant m_selectedRepresentedObjectOfLabel;
    bool m_isLabelHidden = false;
    bool m_shouldAppendNewline = true;
    bool m_suppressFieldIfNotEditable = false;
    double m_minimumHeight = 0;
    double m_insetValue = 0;
    QString m_notEditableReplacementString;
    std::weak_ptr<TRVTextViewInspectorField> m_compoundField;
    std::shared_ptr<const EntityDescription> m_entity;
    QString m_placeholder;
    QString m_defaultPlaceholder;
    QRectF m_lineFragmentRect;
    bool m_suppressMinimumHeight = false;
    bool m_conditionallySetsHidden = false;
    std::weak_ptr<TRVTextViewInspectorFieldDelegate> m_delegate;
    ManagedObjectContextHandle m_managedObjectContext;
    std::weak_ptr<void> m_dataSource;
    QPointer<TRVPopUpButton> m_labelSelectionPopup;
    std::weak_ptr<TRVTextViewInspectorFieldHost> m_textViewInspector;
    Binding m_bindings{this};
};

using TRVTextViewInspectorFieldPtr = std::shared_ptr<TRVTextViewInspectorField>;
