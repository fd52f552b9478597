#pragma once

#include "Inspector/Fields/TRVTextViewInspectorField.h"

#include <QImage>
#include <QList>
#include <QPainterPath>
#include <QPointer>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextEdit>
#include <QTimer>

#include <limits>
#include <memory>
#include <vector>

class Button;
class QCompleter;
class TRVTextViewInspectorCompoundField;
class TRVTextViewInspectorLayoutManager;
class TRVTextViewInspectorListField;
class TRVTextViewInspectorTypesetter;
class TRVTextViewInspectorViewField;
class TRVTextViewInspectorViewTextAttachmentCell;

// A form-style property inspector drawn inside one text view. Every visible field is one paragraph
// of the document: a label column that ends at a right tab stop, then the value, either text or a
// hosted control floating over an attachment character. The inspector owns its fields, builds the
// text from them again whenever the form changes, and can show a shared view for no selection or
// for a selection of several objects instead of the form.
//
// The document itself is the text storage: the attributes are properties of its character formats
// (formatPropertyForAttribute), the field being stored by identity.
//
// The user edits one text value at a time. Every change goes through one place
// (replaceCharactersInRange) and every selection through another (setSelectedRange); both confine
// themselves to the edited value. The delegate is a QObject that may offer, as slots or invokable
// methods, delegateShouldChangeEditStateForTextViewInspector(TRVTextViewInspector*) and
// textViewInspectorDidChangedValueOfField(TRVTextViewInspector*, TRVTextViewInspectorField*);
// each is sent only when the delegate has it.
class TRVTextViewInspector : public QTextEdit
{
    Q_OBJECT

public:
    static constexpr qsizetype NSNotFound = std::numeric_limits<qsizetype>::max();
    struct CharacterRange
    {
        qsizetype location = NSNotFound;
        qsizetype length = 0;
        qsizetype end() const { return location + length; }
        bool operator==(const CharacterRange&) const = default;
    };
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
    bool appendCompoundField(const std::shared_ptr<TRVTextViewInspectorCompoundField>& field);
    bool insertField(const TRVTextViewInspectorFieldPtr& field, qsizetype characterIndex, qsizetype visibleRowIndex);
    bool insertViewField(const std::shared_ptr<TRVTextViewInspectorViewField>& field, qsizetype characterIndex,
                         qsizetype visibleRowIndex);
    // The value column of a text field: its text and attributes.
    std::pair<QString, QTextCharFormat> newTextFieldValueStringForTextField(TRVTextViewInspectorTextField& field) const;
    void updateDisplayOfTextField(TRVTextViewInspectorTextField& field);

    // Lookups between fields and text.
    TRVTextViewInspectorField* fieldAtIndex(qsizetype characterIndex) const;
    // The first run from the start that carries that very field; {NSNotFound, 0} when it has none.
    CharacterRange charRangeOfField(const TRVTextViewInspectorField* field) const;
    QList<QWidget*> viewsInCharacterRange(qsizetype location, qsizetype length) const;
    TRVTextViewInspectorFieldPtr previousVisibleFieldForField(const TRVTextViewInspectorField* field) const;
    TRVTextViewInspectorFieldPtr previousVisibleFieldForFieldSearchingFieldArray(
        const TRVTextViewInspectorField* field, const QList<TRVTextViewInspectorFieldPtr>& fields) const;
    // Selects a text field's value (which starts editing it) or focuses a view field's control, and
    // scrolls the field into view.
    void jumpToField(const TRVTextViewInspectorFieldPtr& field);

    // List rows: their buttons, the buttons' actions, and rows shown or removed in place.
    static Button* addButton();
    static Button* removeButton();
    bool shouldDisplayAddButtonForListFieldRowFieldAtRowIndex(const TRVTextViewInspectorListField& list,
                                                              const TRVTextViewInspectorField& row,
                                                              qsizetype rowIndex) const;
    bool shouldDisplayRemoveButtonForListFieldRowFieldAtRowIndex(const TRVTextViewInspectorListField& list,
                                                                 const TRVTextViewInspectorField& row,
                                                                 qsizetype rowIndex) const;
    void addListRow(const TRVTextViewInspectorFieldPtr& row);
    void removeListRow(const TRVTextViewInspectorFieldPtr& row);
    void listFieldDidInsertRowAtIndex(TRVTextViewInspectorListField& list, const TRVTextViewInspectorFieldPtr& row,
                                      qsizetype index);
    void listFieldDidRemoveRowAtIndex(TRVTextViewInspectorListField& list, const TRVTextViewInspectorFieldPtr& row,
                                      qsizetype index);

    // Editing.
    bool isEditing() const { return m_currentEditedStartLocation != NSNotFound; }
    qsizetype currentEditedStartLocation() const { return m_currentEditedStartLocation; }
    TRVTextViewInspectorField* activeField() const;
    CharacterRange currentEditingCharRange() const;
    bool editableFieldAtIndex(qsizetype characterIndex, TRVTextViewInspectorField** field = nullptr) const;
    CharacterRange nextEditableRange(qsizetype characterIndex, bool forward) const;
    TRVTextViewInspectorField* nextEditableFieldForwardFieldRange(qsizetype characterIndex, bool forward,
                                                                  CharacterRange* fieldRange) const;
    CharacterRange selectedRange() const;
    // Proposes a selection; it is confined to a value run and taken only in editable state.
    void setSelectedRange(const CharacterRange& range);
    CharacterRange validateProposedRange(const CharacterRange& proposed, bool updateEditingInfo);
    CharacterRange selectionRangeForProposedRange(const CharacterRange& proposed);
    // The one way text changes: false when the change is refused or was made by the rule itself.
    bool shouldChangeTextInRange(const CharacterRange& range, const QString& replacement);
    // Applies a change to the text when the rules allow it; true when the text system applied it.
    bool replaceCharactersInRange(const CharacterRange& range, const QString& replacement);
    QTextCharFormat typingAttributes() const;
    void insertNewline();
    void insertTab();
    void insertBacktab();
    void endEditing();
    QStringList completionsForPartialWordRange(const CharacterRange& range, int* indexOfSelectedItem) const;
    void startCompletionTimer();
    void stopCompletionTimer();
    void doCompletion();
    QTimer* completionTimer() const { return m_completionTimer; }
    QCompleter* completer() const { return m_completer; }
    qsizetype nextInsertionIndex() const { return m_nextInsertionIndex; }
    void calcSelectedRect();
    QImage shadowImageAroundPath(const QSizeF& pathSize) const;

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
    void insertFromMimeData(const QMimeData* source) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    class FieldHost;
    void commonInitialize();
    void appendAttachment(QTextCursor& cursor, const std::shared_ptr<TRVTextViewInspectorViewTextAttachmentCell>& cell,
                          const QTextCharFormat& baseFormat);
    void addHostedView(QWidget* view);
    bool appendLabelMenu(QTextCursor& cursor, TRVTextViewInspectorField& field, const QTextCharFormat& fieldFormat);
    QTextCharFormat formatAt(qsizetype characterIndex) const;
    void setTextToSingleNewline();
    qsizetype textLength() const;
    QString textInRange(const CharacterRange& range) const;
    // The run around a character over which an attribute keeps its value (or stays absent).
    CharacterRange attributeRunAt(const QString& attributeName, qsizetype characterIndex,
                                  QVariant* value = nullptr) const;
    CharacterRange valueRunInRange(const CharacterRange& range) const;
    void detachHostedView(QWidget* view);
    qsizetype paragraphEnd(qsizetype characterIndex) const;
    TRVTextViewInspectorFieldPtr lastVisibleParagraphField(const TRVTextViewInspectorFieldPtr& field) const;
    TRVTextViewInspectorFieldPtr sharedField(const TRVTextViewInspectorField* field) const;
    void appendLabelColumn(QTextCursor& cursor, TRVTextViewInspectorField& field, const QTextCharFormat& fieldFormat,
                           bool isViewField, const TRVTextViewInspectorField* previousField);
    Button* appendRowButton(QTextCursor& cursor, Button* button, const TRVTextViewInspectorFieldPtr& row, bool adds,
                            const QTextCharFormat& fieldFormat);
    void applySelection(const CharacterRange& range, bool caretAtStart = false);
    qsizetype characterIndexForViewportPoint(const QPoint& point, bool onCharacter) const;
    void changeSelection(const CharacterRange& range, bool caretAtStart);
    QString valueTextForInsertedText(const QString& text) const;
    void moveToNextEditableField(bool forward);
    CharacterRange nextRunOfAttribute(const QString& attributeName, qsizetype characterIndex, bool forward) const;
    QRectF rectForCharacter(qsizetype characterIndex) const;
    void scrollRangeToVisible(const CharacterRange& range);
    void drawRaisedEditorIfNecessaryInRect(QPainter& painter);
    bool delegateResponds(const char* signature) const;
    void insertCompletion(const QString& completion);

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
    QCompleter* m_completer = nullptr;
    CharacterRange m_completionRange;
    qsizetype m_dragAnchor = NSNotFound;
    bool m_correctingSelection = false;
    mutable QImage m_shadowImage;
    mutable QSizeF m_shadowImageSize;
    mutable bool m_shadowImageRaised = false;
    static constexpr const char* shouldChangeEditStateSignature =
        "delegateShouldChangeEditStateForTextViewInspector(TRVTextViewInspector*)";
    static constexpr const char* didChangeValueSignature =
        "textViewInspectorDidChangedValueOfField(TRVTextViewInspector*,TRVTextViewInspectorField*)";

    TRVTextViewInspectorLayoutManager* m_layoutManager = nullptr;
    std::shared_ptr<TRVTextViewInspectorFieldHost> m_host;
    // The same object as the host, as the delegate list fields report their rows to.
    std::shared_ptr<TRVTextViewInspectorFieldDelegate> m_fieldDelegate;
    // The cells of the attachments in the text; made anew by every rebuild.
    std::vector<std::shared_ptr<TRVTextViewInspectorViewTextAttachmentCell>> m_cells;
};
