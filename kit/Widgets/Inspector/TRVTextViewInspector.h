#pragma once

#include "Inspector/Fields/TRVTextViewInspectorField.h"

#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextEdit>

#include <limits>
#include <memory>
#include <vector>

class TRVTextViewInspectorLayoutManager;
class TRVTextViewInspectorTypesetter;
class TRVTextViewInspectorViewField;
class TRVTextViewInspectorViewTextAttachmentCell;
class QTimer;

// A form-style property inspector drawn inside one text view. Every visible field is one paragraph
// of the document: a label column that ends at a right tab stop, then the value, either text or a
// hosted control floating over an attachment character. The inspector owns its fields, builds the
// text from them again whenever the form changes, and can show a shared view for no selection or
// for a selection of several objects instead of the form.
//
// The document itself is the text storage: the attributes are properties of its character formats
// (formatPropertyForAttribute), the field being stored by identity.
class TRVTextViewInspector : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype NSNotFound = std::numeric_limits<qsizetype>::max();
    static const QString TRVTextInspectorFieldAttributeName;
    static const QString PlaceholderValueAttributeName;
    static const QString LabelAttributeName;
    enum DisplayMode : qint32 { FieldsMode = 0, NoSelectionMode = 1, MultipleSelectionMode = 2 };

    explicit TRVTextViewInspector(QWidget* parent = nullptr);
    ~TRVTextViewInspector() override;

    // The character-format property that holds an attribute; -1 for other names.
    static int formatPropertyForAttribute(const QString& attributeName);

    void setInspectorDelegate(QObject* delegate) { m_inspectorDelegate = delegate; }
    QObject* inspectorDelegate() const { return m_inspectorDelegate; }
    QRectF selectedRect() const { return m_selectedRect; }
    void setSelectedRect(const QRectF& rect) { m_selectedRect = rect; }
    // Nothing can be dropped on the inspector.
    QStringList acceptableDragTypes() const { return {}; }

    // Field list.
    void addField(const TRVTextViewInspectorFieldPtr& field);
    void addFieldsArray(const QList<TRVTextViewInspectorFieldPtr>& fields);
    void removeAllFields();
    QList<TRVTextViewInspectorFieldPtr> fieldsWithIdentifier(const QString& identifier) const;
    TRVTextViewInspectorFieldPtr fieldWithIdentifier(const QString& identifier) const;
    TRVTextViewInspectorFieldPtr firstFieldWithIdentifier(const QString& identifier) const;
    void setObjectValueForFieldWithIdentifier(const QVariant& value, const QString& identifier);
    void setValueForFieldWithIdentifier(const QVariant& value, const QString& identifier);
    void beginFieldEditing();
    void endFieldEditing();
    qint64 fieldEditingCounter() const { return m_fieldEditingCounter; }
    void updateTextFieldStorage();
    void setEditableState(bool isEditable);
    bool editableState() const { return m_editableState; }
    void allFieldsShouldShowNoSelection(bool show);
    bool showNoSelection() const { return m_showNoSelection; }
    const QList<TRVTextViewInspectorFieldPtr>& fieldsArray() const { return m_fieldsArray; }
    const QList<TRVTextViewInspectorFieldPtr>& visibleFieldsArray() const { return m_visibleFieldsArray; }
    double maxLabelWidth() const { return m_maxLabelWidth; }

    // Display modes.
    void setDisplaymode(qint32 mode);
    qint32 displayMode() const { return m_displayMode; }

    // Attribute dictionaries.
    static QTextCharFormat labelAttributes();
    static QFont labelFont();
    QTextCharFormat placeholderValueAttributesWithValue(const QVariant& value,
                                                        const TRVTextViewInspectorField* field) const;
    QTextCharFormat typingAttributesForPlaceholderValue(const QVariant& value,
                                                        const TRVTextViewInspectorField* field) const;
    QTextCharFormat replacementStringAttributes() const;
    QTextBlockFormat tabStopAttributes() const;

    // The plain text of the form: tabs read as spaces, without the space after a line's start.
    QString stringRepresentation() const;
    static void setMinFieldLabelWidth(float width);
    static double minFieldLabelWidth();

    // Building the text from the fields.
    void recreateFieldTextStorage();
    void recalcMaxLabelWidth();
    void removeSubviewsAndEmptyTextStorage();
    bool appendTextField(const std::shared_ptr<TRVTextViewInspectorTextField>& field);
    bool appendViewField(const std::shared_ptr<TRVTextViewInspectorViewField>& field);
    // The value column of a text field: its text and attributes.
    std::pair<QString, QTextCharFormat> newTextFieldValueStringForTextField(TRVTextViewInspectorTextField& field) const;
    void updateDisplayOfTextField(TRVTextViewInspectorTextField& field);

    // Lookups between fields and text.
    TRVTextViewInspectorField* fieldAtIndex(qsizetype characterIndex) const;
    // The first run from the start that carries that very field; {NSNotFound, 0} when it has none.
    std::pair<qsizetype, qsizetype> charRangeOfField(const TRVTextViewInspectorField* field) const;
    QList<QWidget*> viewsInCharacterRange(qsizetype location, qsizetype length) const;

    TRVTextViewInspectorLayoutManager* layoutManager() const { return m_layoutManager; }

    // Rollover highlight, offered for drawing; nothing in the kit draws it.
    QPainterPath rolloverForCharacterRange(qsizetype location, qsizetype length) const;
    void drawRolloverIfNecessaryInRect(QPainter& painter, const QRectF& rect);
    static QTextCharFormat rolloverAttributes();
    void setRollover(const QPainterPath& path) { m_rollover = path; }
    QPainterPath rollover() const { return m_rollover; }

    void awakeFromNib();

protected:
    void showEvent(QShowEvent* event) override;
    void insertFromMimeData(const QMimeData*) override { }
    bool canInsertFromMimeData(const QMimeData*) const override { return false; }

private:
    class FieldHost;
    void commonInitialize();
    void appendAttachment(QTextCursor& cursor, const std::shared_ptr<TRVTextViewInspectorViewTextAttachmentCell>& cell,
                          const QTextCharFormat& baseFormat);
    void addHostedView(QWidget* view);
    bool appendLabelMenu(QTextCursor& cursor, TRVTextViewInspectorField& field, const QTextCharFormat& fieldFormat);
    QTextCharFormat formatAt(qsizetype characterIndex) const;
    void setTextToSingleNewline();

    qsizetype m_currentEditedStartLocation = NSNotFound;
    QPainterPath m_rollover;
    std::pair<qsizetype, qsizetype> m_currentRolloverRange{NSNotFound, 0};
    QList<TRVTextViewInspectorFieldPtr> m_fieldsArray;
    QList<TRVTextViewInspectorFieldPtr> m_visibleFieldsArray;
    qint64 m_fieldEditingCounter = 0;
    double m_maxLabelWidth = 0;
    bool m_editableState = false;
    bool m_showNoSelection = true;
    QRectF m_selectedRect;
    QPointer<QObject> m_inspectorDelegate;
    bool m_completePosting = false;
    bool m_commandHandling = false;
    QPointer<QTimer> m_completionTimer;
    qsizetype m_nextInsertionIndex = NSNotFound;
    qint32 m_displayMode = FieldsMode;
    std::weak_ptr<TRVTextViewInspectorField> m_fieldToEdit;

    TRVTextViewInspectorLayoutManager* m_layoutManager = nullptr;
    std::shared_ptr<TRVTextViewInspectorFieldHost> m_host;
    // The cells of the attachments in the text; made anew by every rebuild.
    std::vector<std::shared_ptr<TRVTextViewInspectorViewTextAttachmentCell>> m_cells;
};
