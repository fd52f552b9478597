/*
 * Builds the labels that stand in front of a field's value and opens their text, represented
 * object and placeholder to access by key. Both factories and copy go through the two-argument
 * constructor, which leaves the placeholder empty until its setter runs.
 */
#include "Inspector/Fields/TRVTextViewInspectorFieldLabel.h"

const KeyValueTable& TRVTextViewInspectorFieldLabel::classKeyValueTable()
{
    using L = TRVTextViewInspectorFieldLabel;
    // Built on the first call and shared by later ones, starting from the table of the base class.
    static const KeyValueTable table =
        KeyValueTable::Builder<L>(KeyValueCoding::classKeyValueTable())
            .key(QStringLiteral("label"), &L::label, &L::setLabel)
            .key(QStringLiteral("representedObject"), &L::representedObject, &L::setRepresentedObject)
            .key(QStringLiteral("labelDependentPlaceholder"), &L::labelDependentPlaceholder,
                 &L::setLabelDependentPlaceholder)
            .build();
    return table;
}

TRVTextViewInspectorFieldLabel::TRVTextViewInspectorFieldLabel(const QString& string, const QVariant& representedObject)
    : m_label(string)
    , m_representedObject(representedObject)
{
}

std::shared_ptr<TRVTextViewInspectorFieldLabel> TRVTextViewInspectorFieldLabel::fieldLabelWithString(
    const QString& string)
{
    return std::make_shared<TRVTextViewInspectorFieldLabel>(string, QVariant());
}

std::shared_ptr<TRVTextViewInspectorFieldLabel> TRVTextViewInspectorFieldLabel::fieldLabelWithStringRepresentedObject(
    const QString& string, const QVariant& representedObject)
{
    return std::make_shared<TRVTextViewInspectorFieldLabel>(string, representedObject);
}

std::shared_ptr<TRVTextViewInspectorFieldLabel> TRVTextViewInspectorFieldLabel::copy() const
{
    // The represented object is copied as a QVariant, so a shared pointer held in it leads both
    // labels to the same object.
    auto label = std::make_shared<TRVTextViewInspectorFieldLabel>(m_label, m_representedObject);
    // The constructor takes no placeholder; without this line the copy would lose it.
    label->setLabelDependentPlaceholder(m_labelDependentPlaceholder);
    return label;
}
