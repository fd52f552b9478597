/*
 * Keeps the form's list of fields and its state, and decides when the text is built again. Adding
 * a field or setting a value goes through updateTextFieldStorage, which rebuilds the whole text at
 * once or, between beginFieldEditing and endFieldEditing, leaves that to the closing call.
 * Switching the display mode empties the text and centres a shared view in the viewport; a rebuild
 * brings the form back. The constructor sets the state first and then installs the layout manager,
 * which has to be in place before a view field is laid out.
 */
#include "Inspector/TRVTextViewInspector.h"

#include "Inspector/Fields/TRVTextViewInspectorTextField.h"
#include "Inspector/Fields/TRVTextViewInspectorViewField.h"
#include "Inspector/TRVTextViewInspectorLayoutManager.h"
#include "Inspector/TRVTextViewInspectorTypesetter.h"
#include "Inspector/TRVTextViewInspectorViewController.h"
#include "Inspector/TRVTextViewInspectorViewTextAttachmentCell.h"

#include <QDebug>
#include <QTextBlock>
#include <QTextDocument>

#include <cmath>

namespace {
// One value for all inspectors of the process. Setting it redraws nothing; recalcMaxLabelWidth
// reads it as a lower bound at the next rebuild.
double g_minFieldLabelWidth = 0;
} // namespace

// Lets fields reach the inspector through the shared link they keep, without owning the widget.
class TRVTextViewInspector::FieldHost : public TRVTextViewInspectorFieldHost
{
public:
    explicit FieldHost(TRVTextViewInspector* inspector)
        : m_inspector(inspector)
    {
    }
    void updateDisplayOfTextField(TRVTextViewInspectorTextField& field) override
    {
        // Fields hold the host through a shared pointer and may keep it longer than the widget
        // lives. The QPointer is null by then and the call does nothing.
        if (m_inspector)
            m_inspector->updateDisplayOfTextField(field);
    }

private:
    QPointer<TRVTextViewInspector> m_inspector;
};

TRVTextViewInspector::TRVTextViewInspector(QWidget* parent)
    : QTextEdit(parent)
    , m_host(std::make_shared<FieldHost>(this))
{
    commonInitialize();
    awakeFromNib();
}

// Qt deletes child widgets together with their parent, so hosted views have to leave the viewport
// before the base class tears it down.
TRVTextViewInspector::~TRVTextViewInspector()
{
    // Hosted views belong to their fields, which may outlive the inspector.
    removeSubviewsAndEmptyTextStorage();
}

void TRVTextViewInspector::commonInitialize()
{
    m_currentEditedStartLocation = NSNotFound;
    m_currentRolloverRange = {NSNotFound, 0};
    m_fieldsArray.clear();
    m_visibleFieldsArray.clear();
    m_fieldEditingCounter = 0;
    m_maxLabelWidth = 0;
    m_editableState = false;
    m_showNoSelection = true;
    m_selectedRect = QRectF();
    m_completePosting = false;
    m_commandHandling = false;
    m_nextInsertionIndex = NSNotFound;
    m_displayMode = FieldsMode;
    setAcceptRichText(false);
    setAcceptDrops(false);
    // The text system never changes the form by itself: paragraphs are built from the fields.
    setReadOnly(true);
}

void TRVTextViewInspector::awakeFromNib()
{
    auto typesetter = std::make_shared<TRVTextViewInspectorTypesetter>();
    m_layoutManager = new TRVTextViewInspectorLayoutManager(document(), this);
    // The document deletes the layout it had before. appendViewField reads the line padding from
    // m_layoutManager without a null check, so this must run before fields are added.
    document()->setDocumentLayout(m_layoutManager);
    m_layoutManager->setTypesetter(typesetter);
    // Formats in the text hold plain addresses of fields and cells. An undo step could bring back
    // text whose addresses are no longer valid.
    document()->setUndoRedoEnabled(false);
    setUndoRedoEnabled(false);
}

void TRVTextViewInspector::showEvent(QShowEvent* event)
{
    // Moving into a window: the window reports mouse movement for the rollover.
    viewport()->setMouseTracking(true);
    QTextEdit::showEvent(event);
}

void TRVTextViewInspector::addField(const TRVTextViewInspectorFieldPtr& field)
{
    if (!field)
        return;
    m_fieldsArray.append(field);
    // A list field reports its rows through the field delegate, which the list kind overrides.
    updateTextFieldStorage();
}

void TRVTextViewInspector::addFieldsArray(const QList<TRVTextViewInspectorFieldPtr>& fields)
{
    // Each addField rebuilds by itself: three fields mean three rebuilds, or a single one when the
    // call stands between beginFieldEditing and endFieldEditing.
    for (const auto& field : fields)
        addField(field);
}

void TRVTextViewInspector::removeAllFields()
{
    for (const auto& field : std::as_const(m_fieldsArray)) {
        if (auto* viewField = dynamic_cast<TRVTextViewInspectorViewField*>(field.get())) {
            QWidget* view = viewField->view();
            // A view that has meanwhile moved to another parent is left where it is.
            if (view && view->parentWidget() == viewport()) {
                view->hide();
                view->setParent(nullptr);
            }
        }
    }
    m_fieldsArray.clear();
    // The visible list keeps its fields (shared) until the next rebuild empties it.
    document()->setPlainText(QString());
    // The cells go after the text, because its attachment formats point at them without owning
    // them.
    m_cells.clear();
}

QList<TRVTextViewInspectorFieldPtr> TRVTextViewInspector::fieldsWithIdentifier(const QString& identifier) const
{
    QList<TRVTextViewInspectorFieldPtr> matches;
    const QList<TRVTextViewInspectorFieldPtr> snapshot = m_fieldsArray;
    for (const auto& field : snapshot)
        if (field->identifier() == identifier)
            matches.append(field);
    return matches;
}

TRVTextViewInspectorFieldPtr TRVTextViewInspector::fieldWithIdentifier(const QString& identifier) const
{
    const auto matches = fieldsWithIdentifier(identifier);
    return matches.isEmpty() ? nullptr : matches.first();
}

TRVTextViewInspectorFieldPtr TRVTextViewInspector::firstFieldWithIdentifier(const QString& identifier) const
{
    return fieldWithIdentifier(identifier);
}

void TRVTextViewInspector::setObjectValueForFieldWithIdentifier(const QVariant& value, const QString& identifier)
{
    // Identifiers need not be unique; the field added first wins. An unknown identifier logs a
    // warning and leaves the form as it is.
    if (const auto field = fieldWithIdentifier(identifier)) {
        field->setValue(value);
        updateTextFieldStorage();
    } else {
        qWarning().noquote() << QStringLiteral(
                                    "TRVTextViewInspector: could not set object value for field with identifier: %1")
                                    .arg(identifier);
    }
}

void TRVTextViewInspector::setValueForFieldWithIdentifier(const QVariant& value, const QString& identifier)
{
    if (const auto field = fieldWithIdentifier(identifier)) {
        field->setValue(value);
        updateTextFieldStorage();
    } else {
        qWarning().noquote() << QStringLiteral(
                                    "TRVTextViewInspector: could not set value for field with identifier: %1")
                                    .arg(identifier);
    }
}

void TRVTextViewInspector::beginFieldEditing()
{
    ++m_fieldEditingCounter;
}

void TRVTextViewInspector::endFieldEditing()
{
    --m_fieldEditingCounter;
    // Calls nest: begin, begin, end, end counts 1, 2, 1, 0 and rebuilds at the last end. A surplus
    // end would reach -1 and is set back to 0, since updateTextFieldStorage rebuilds only at
    // exactly 0.
    if (m_fieldEditingCounter < 1) {
        m_fieldEditingCounter = 0;
        recreateFieldTextStorage();
    }
}

void TRVTextViewInspector::updateTextFieldStorage()
{
    if (m_fieldEditingCounter == 0)
        recreateFieldTextStorage();
}

void TRVTextViewInspector::setEditableState(bool isEditable)
{
    m_editableState = isEditable;
    // A running edit ends here once editing is built; nothing is edited before that.
    m_currentEditedStartLocation = NSNotFound;
    m_selectedRect = QRectF();
    // A rebuild switches back to the form, so while a shared view is showing only the flag is
    // stored, and the next rebuild applies it.
    if (m_fieldEditingCounter == 0 && m_displayMode == FieldsMode)
        recreateFieldTextStorage();
}

void TRVTextViewInspector::allFieldsShouldShowNoSelection(bool show)
{
    if (show == m_showNoSelection)
        return;
    m_showNoSelection = show;
    recreateFieldTextStorage();
}

void TRVTextViewInspector::setDisplaymode(qint32 mode)
{
    if (mode == m_displayMode)
        return;
    // Stored before the rebuild, because recreateFieldTextStorage calls back here as long as the
    // mode is not FieldsMode.
    m_displayMode = mode;
    if (mode == FieldsMode) {
        recreateFieldTextStorage();
        return;
    }
    removeSubviewsAndEmptyTextStorage();
    QWidget* shared = nullptr;
    if (mode == NoSelectionMode)
        shared = TRVTextViewInspectorViewController::noSelectionView();
    else if (mode == MultipleSelectionMode)
        shared = TRVTextViewInspectorViewController::multipleSelectionView();
    if (!shared)
        return;
    const QSize size = shared->size();
    // Centred once, for the present viewport size. A view 121 wide in a viewport of 300 gives
    // 89.5, cut to 89; a view wider than the viewport gets a negative x.
    const int x = int(std::trunc((float(viewport()->width()) - float(size.width())) / 2.0f));
    const int y = int(std::trunc((float(viewport()->height()) - float(size.height())) / 2.0f));
    shared->setParent(viewport());
    shared->setGeometry(x, y, size.width(), size.height());
    // Needed after setParent, which hides the widget.
    shared->show();
}

QString TRVTextViewInspector::stringRepresentation() const
{
    // Paragraph separators are replaced first so that the last step can match on line starts: a
    // separator followed by tab, Name, tab, Bob becomes a newline and "Name Bob". A line that
    // starts with two tabs keeps one space.
    QString text = document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QStringLiteral("\n "), QStringLiteral("\n"));
    return text;
}

void TRVTextViewInspector::setMinFieldLabelWidth(float width)
{
    g_minFieldLabelWidth = width;
}

double TRVTextViewInspector::minFieldLabelWidth()
{
    return g_minFieldLabelWidth;
}
