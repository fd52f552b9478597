#pragma once

#include <QAbstractTextDocumentLayout>
#include <QPointer>
#include <QTextObjectInterface>

#include <memory>

class TRVTextViewInspector;
class TRVTextViewInspectorTypesetter;
class TRVTextViewInspectorViewTextAttachmentCell;

// Lays out the inspector's form one paragraph at a time through QTextLayout, in text order, and
// lets the typesetter adjust every line. Attachment characters take the size of their cell, centred
// on the label text of their line; the hosted view of each is moved to its place and shown once its
// paragraph is laid out or drawn.
// Backgrounds and the selection are drawn only inside the inspector's edited value.
class TRVTextViewInspectorLayoutManager : public QAbstractTextDocumentLayout, public QTextObjectInterface
{
    Q_OBJECT
    Q_INTERFACES(QTextObjectInterface)

public:
    // The object type of attachment characters and the property that names their cell.
    static constexpr int attachmentObjectType = QTextFormat::UserObject + 1;
    static constexpr int attachmentCellProperty = QTextFormat::UserProperty + 10;

    TRVTextViewInspectorLayoutManager(QTextDocument* document, TRVTextViewInspector* inspector);

    void setTypesetter(std::shared_ptr<TRVTextViewInspectorTypesetter> typesetter);
    std::shared_ptr<TRVTextViewInspectorTypesetter> typesetter() const { return m_typesetter; }
    // Space between the container's edges and the text, as the text system's line fragment padding.
    double lineFragmentPadding() const { return 5; }

    void draw(QPainter* painter, const PaintContext& context) override;
    int hitTest(const QPointF& point, Qt::HitTestAccuracy accuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override;
    QRectF frameBoundingRect(QTextFrame* frame) const override;
    QRectF blockBoundingRect(const QTextBlock& block) const override;

    QSizeF intrinsicSize(QTextDocument* document, int positionInDocument, const QTextFormat& format) override;
    void drawObject(QPainter* painter, const QRectF& rect, QTextDocument* document, int positionInDocument,
                    const QTextFormat& format) override;

    // Lays out the whole text again now.
    void layoutAll();
    // The rectangle of the line holding a character, in document coordinates.
    QRectF lineFragmentRectForCharacterIndex(int characterIndex) const;
    // The cell of an attachment character's format.
    static TRVTextViewInspectorViewTextAttachmentCell* cellForFormat(const QTextFormat& format);

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;
    // A hosted view takes the room above and below the baseline its frame on the label line needs.
    void resizeInlineObject(QTextInlineObject item, int positionInDocument, const QTextFormat& format) override;

private:
    void placeAttachmentsOfBlock(const QTextBlock& block);
    void showAttachmentCell(TRVTextViewInspectorViewTextAttachmentCell& cell, const QRectF& cellFrame);

    QPointer<TRVTextViewInspector> m_inspector;
    std::shared_ptr<TRVTextViewInspectorTypesetter> m_typesetter;
    double m_height = 0;
};
