#include "Barcodes/Matrix/KWTGeneric2DBarcode.h"

#include <new>

namespace {

constexpr double matrixQuietZoneModules = 4;

} // namespace

KWTGeneric2DBarcode::~KWTGeneric2DBarcode()
{
    releaseZBridge();
}

QRectF KWTGeneric2DBarcode::autoCalcedQuietZone() const
{
    const double side = matrixQuietZoneModules * barWidth();
    return QRectF(side, side, side, side);
}

void KWTGeneric2DBarcode::recalculateWorkAreaSize()
{
    if (deferWorkAreaRecalculation())
        return;
    if (!m_validateErrorString.isEmpty()) {
        m_workAreaSize = QSizeF(300, 300);
        reportWorkAreaChanged();
    }
    if (m_autoCalcQuietZone)
        m_quietZoneRect = autoCalcedQuietZone();
    encodeContentWithZBridge();
    // The info text of a 2D symbol is always empty, so it takes no room.
    m_infoTextHeight = 0;
    m_infoTextBaselinePosition = 0;
    const ZBridge* record = zBridge();
    m_width = record ? record->width * m_barWidth : 0.0;
    m_height = record ? record->height * m_barWidth : 0.0;
    const QRectF zone = m_quietZoneRect;
    m_workAreaSize = QSizeF(m_width + zone.x() + zone.width(), m_height + zone.y() + zone.height() + m_infoTextHeight);
    reportWorkAreaChanged();
}

void KWTGeneric2DBarcode::setWidth(double width)
{
    const ZBridge* record = zBridge();
    if (width == 0 || !record || record->width <= 0)
        return;
    setBarWidth(width / record->width);
}

ZBridge* KWTGeneric2DBarcode::initZBridge()
{
    m_symbol.reset(new (std::nothrow) ZBridge());
    return m_symbol.get();
}

void KWTGeneric2DBarcode::releaseZBridge()
{
    m_symbol.reset();
}

void KWTGeneric2DBarcode::zSetModuleWithYAndX(int y, int x)
{
    if (m_symbol)
        m_symbol->zSetModuleWithYAndX(y, x);
}

void KWTGeneric2DBarcode::zUnsetModuleWithYAndX(int y, int x)
{
    if (m_symbol)
        m_symbol->zUnsetModuleWithYAndX(y, x);
}

bool KWTGeneric2DBarcode::isModuleSetWithYAndX(int y, int x) const
{
    return m_symbol && m_symbol->isModuleSetWithYAndX(y, x);
}

void KWTGeneric2DBarcode::encodeWith(MatrixEncodeStatus (*encoder)(QByteArrayView, ZBridge&))
{
    releaseZBridge();
    // Every encoding starts without a message, so a fixed content loses the old one.
    setEncodingErrorString({});
    ZBridge* record = initZBridge();
    const QByteArray bytes = contentForEncoding().toUtf8();
    if (!record)
        return;
    if (encoder(bytes, *record) != MatrixEncodeStatus::Encoded)
        setEncodingErrorString(engineString(QStringLiteral("EEDataToLong")));
    // The barcode keeps its symbol as long as it lives: only the room the symbol needs.
    record->packRows();
}
