#pragma once

#include "BezierPath/BezierPath.h"
#include "KeyedArchiver/KeyedCoding.h"

#include <QIcon>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QPainter;

// One sheet of labels that barcodes are printed onto: its name, the number of label cells across
// and down, the paper size and the four page margins, all lengths in points. The margins travel
// packed into one rectangle: x the left, y the bottom, width the right and height the top margin.
// Archived as "STVLabel"; the thumbnail is not archived.
class STVLabel : public KeyedCoding, public std::enable_shared_from_this<STVLabel>
{
public:
    static inline const QString archiveName = QStringLiteral("STVLabel");
    // The side of the thumbnail, in points.
    static constexpr int imageSide = 63;
    // The counts a sheet is laid out with; outside them a page draws without a grid.
    static constexpr quint64 minimumCount = 1;
    static constexpr quint64 maximumCount = 999;
    // The paper a sheet may have, per side in points: the smallest and the largest page of PDF
    // (PDF 1.7, Annex C), which is also the largest page the renderer writes.
    static constexpr double minimumPaperPoints = 3;
    static constexpr double maximumPaperPoints = 14400;

    // Name "", 1 x 1 cells, no margins, A4.
    STVLabel();
    STVLabel(const QString& name, quint64 columns, quint64 rows, const QRectF& borderRect, QSizeF pageFormat);

    static std::shared_ptr<STVLabel> label();
    // Makes the class known to archives; every constructor does it too.
    static void registerArchiveClass();

    QString archiveClassName() const override { return archiveName; }
    void encodeWithCoder(KeyedArchiver& coder) const override;
    // Starts from an empty sheet, not from the defaults: a missing key reads as "", 0 or zero. A
    // value of the wrong kind or a length that is not finite does not fail the archive: the sheet
    // reads as damaged (readError()), so that one damaged sheet costs the store no other.
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    // Why the sheet's archive could not be read whole; empty for a sheet read whole or made here.
    QString readError() const { return m_readError; }

    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }
    quint64 columns() const { return m_columns; }
    void setColumns(quint64 columns) { m_columns = columns; }
    quint64 rows() const { return m_rows; }
    void setRows(quint64 rows) { m_rows = rows; }
    QRectF borderRect() const { return m_borderRect; }
    void setBorderRect(const QRectF& borderRect) { m_borderRect = borderRect; }
    QSizeF pageFormat() const { return m_pageFormat; }
    void setPageFormat(QSizeF pageFormat) { m_pageFormat = pageFormat; }

    // Why barcodes cannot be printed on the sheet, for the user; empty when they can: the paper is
    // finite and from minimumPaperPoints to maximumPaperPoints a side, the counts lie from 1 to
    // 999 and the margins leave the cells room.
    QString unusableReason() const;
    static QString unusableReason(QSizeF pageFormat, const QRectF& borderRect, quint64 columns, quint64 rows);
    bool isUsable() const { return unusableReason().isEmpty(); }

    // The thumbnail, 63 x 63 points, drawn from the sheet's fields whenever it is painted; made
    // once and kept until setImage() replaces it. None for a sheet not held by a shared pointer.
    QIcon image();
    // Replaces the kept thumbnail; an empty one makes the next image() a fresh one.
    void setImage(const QIcon& image);

    // Draws the thumbnail into the rectangle of a painter whose y axis runs down.
    void drawThumbnail(QPainter& painter, const QRectF& destination) const;

    // The margins a page is drawn with: a negative margin counts as 0, and so does a pair of
    // opposite margins wider than the paper.
    static QRectF effectiveBorderRect(const QRectF& borderRect, QSizeF pageFormat);
    // The area inside the margins of a page drawn at the scale, in y-up coordinates.
    static QRectF contentRect(const QRectF& page, const QRectF& effectiveBorder, double scale);
    // The inner lines between the cells of the area; none when a count lies outside 1 to 999.
    static BezierPath cellGridPath(const QRectF& content, quint64 columns, quint64 rows);

private:
    QString m_name;
    quint64 m_columns = 1;
    quint64 m_rows = 1;
    QRectF m_borderRect;
    QSizeF m_pageFormat;
    std::optional<QIcon> m_labelImage;
    QString m_readError;
};
