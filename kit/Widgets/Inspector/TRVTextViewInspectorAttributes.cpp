/*
 * Supplies the character and paragraph formats from which the form's text is built. The static
 * formats are the same for every inspector, while the paragraph format depends on the label width
 * measured by recalcMaxLabelWidth, so that has to run first. Values carry their placeholder as a
 * property of the format, and updateDisplayOfTextField later finds the text to replace by that
 * property.
 */
#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/TRVTextViewInspector.h"

#include <QGuiApplication>

const QString TRVTextViewInspector::TRVTextInspectorFieldAttributeName =
    QStringLiteral("TRVTextInspectorFieldAttributeName");
const QString TRVTextViewInspector::PlaceholderValueAttributeName = QStringLiteral("PlaceholderValueAttributeName");
const QString TRVTextViewInspector::LabelAttributeName = QStringLiteral("LabelAttributeName");

namespace {
constexpr double labelFontSize = 11;
constexpr double paragraphSpacing = 7;

// Fonts are measured at 72 dpi: a pixel size equal to the point size.
QFont systemFont(double points, bool bold = false)
{
    QFont font = QGuiApplication::font();
    // Fractions are cut off: 11.5 gives 11 pixels.
    font.setPixelSize(int(points));
    font.setBold(bold);
    return font;
}

QColor calibratedWhite(double white)
{
    return QColor::fromRgbF(float(white), float(white), float(white));
}
} // namespace

int TRVTextViewInspector::formatPropertyForAttribute(const QString& attributeName)
{
    // The numbers must differ from each other and from the layout manager's
    // attachmentCellProperty, because one attachment character carries both its field and its
    // cell.
    if (attributeName == TRVTextInspectorFieldAttributeName)
        return QTextFormat::UserProperty + 1;
    if (attributeName == PlaceholderValueAttributeName)
        return QTextFormat::UserProperty + 2;
    if (attributeName == LabelAttributeName)
        return QTextFormat::UserProperty + 3;
    return -1;
}

QFont TRVTextViewInspector::labelFont()
{
    return systemFont(labelFontSize, true);
}

QTextCharFormat TRVTextViewInspector::labelAttributes()
{
    // Built at the first call and copied from then on, so an application font set later does not
    // reach it.
    static const QTextCharFormat attributes = [] {
        QTextCharFormat format;
        format.setFont(labelFont());
        format.setForeground(calibratedWhite(1.0 / 3.0));
        format.setProperty(formatPropertyForAttribute(LabelAttributeName), QString(""));
        return format;
    }();
    return attributes;
}

QTextCharFormat TRVTextViewInspector::placeholderValueAttributesWithValue(const QVariant& value,
                                                                          const TRVTextViewInspectorField* field) const
{
    double size = labelFontSize;
    // A size of zero or less means no override and keeps 11, as does a null field or one of
    // another kind.
    if (const auto* textField = dynamic_cast<const TRVTextViewInspectorTextField*>(field))
        if (textField->overrideFontSizeWithPointSize() > 0)
            size = textField->overrideFontSizeWithPointSize();
    QTextCharFormat format;
    format.setFont(systemFont(size));
    format.setForeground(calibratedWhite(0.5));
    // Without a placeholder the run gets no such property, and updateDisplayOfTextField, which
    // searches for it, leaves that text alone until the next rebuild.
    if (value.isValid() && !value.isNull())
        format.setProperty(formatPropertyForAttribute(PlaceholderValueAttributeName), value);
    return format;
}

QTextCharFormat TRVTextViewInspector::typingAttributesForPlaceholderValue(const QVariant& value,
                                                                          const TRVTextViewInspectorField* field) const
{
    // Keeps the placeholder property and changes only the grey to black, so real values can be
    // found and replaced in place too.
    QTextCharFormat format = placeholderValueAttributesWithValue(value, field);
    format.setForeground(calibratedWhite(0));
    return format;
}

QTextCharFormat TRVTextViewInspector::replacementStringAttributes() const
{
    QTextCharFormat format;
    format.setFont(systemFont(labelFontSize));
    format.setForeground(calibratedWhite(0));
    return format;
}

QTextBlockFormat TRVTextViewInspector::tabStopAttributes() const
{
    // With a label width of 90 the label ends at the right tab at 80 and the value starts at the
    // left tab at 90. The text therefore needs two tabs before a value, with or without a label
    // between them.
    QTextBlockFormat format;
    format.setTabPositions({QTextOption::Tab(m_maxLabelWidth - 10, QTextOption::RightTab),
                            QTextOption::Tab(m_maxLabelWidth, QTextOption::LeftTab)});
    format.setBottomMargin(paragraphSpacing);
    // Wrapped lines of a value stay in the value column; the first line starts at the margin.
    format.setLeftMargin(m_maxLabelWidth);
    // Cancels the left margin for the first line: 90 - 90 = 0.
    format.setTextIndent(-m_maxLabelWidth);
    return format;
}

QTextCharFormat TRVTextViewInspector::rolloverAttributes()
{
    static const QTextCharFormat attributes = [] {
        QTextCharFormat format;
        format.setForeground(QColor(Qt::white));
        return format;
    }();
    return attributes;
}
