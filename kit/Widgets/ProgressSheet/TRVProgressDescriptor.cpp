/*
 * Holds the state of one progress display so that a worker can write it while another thread reads
 * it. The image and texts share one mutex, which each accessor here takes for a single read or
 * write; the numbers and the cancel flag are atomics handled in the header. The setters notify
 * nobody, so a change has to be announced separately. A key-value table exposes the same
 * properties by name.
 */
#include "ProgressSheet/TRVProgressDescriptor.h"

#include <QMutexLocker>

const QStringList TRVProgressDescriptorProperties = {
    QStringLiteral("allowCancel"), QStringLiteral("isIndeterminate"), QStringLiteral("image"),
    QStringLiteral("title"),       QStringLiteral("infoText"),        QStringLiteral("progressDescription"),
    QStringLiteral("minValue"),    QStringLiteral("maxValue"),        QStringLiteral("currentValue"),
    QStringLiteral("isCancelled"),
};

// The table extends the base class's table and is built once, on the first call; initialisation of
// a function-local static is thread-safe. The two properties fixed at construction are registered
// without a setter. A new property needs an entry here and in the name list above.
const KeyValueTable& TRVProgressDescriptor::classKeyValueTable()
{
    using D = TRVProgressDescriptor;
    static const KeyValueTable table = KeyValueTable::Builder<D>(KeyValueCoding::classKeyValueTable())
        .readOnlyKey(QStringLiteral("allowCancel"), &D::allowCancel)
        .readOnlyKey(QStringLiteral("isIndeterminate"), &D::isIndeterminate)
        .key(QStringLiteral("image"), &D::image, &D::setImage)
        .key(QStringLiteral("title"), &D::title, &D::setTitle)
        .key(QStringLiteral("infoText"), &D::infoText, &D::setInfoText)
        .key(QStringLiteral("progressDescription"), &D::progressDescription, &D::setProgressDescription)
        .key(QStringLiteral("minValue"), &D::minValue, &D::setMinValue)
        .key(QStringLiteral("maxValue"), &D::maxValue, &D::setMaxValue)
        .key(QStringLiteral("currentValue"), &D::currentValue, &D::setCurrentValue)
        .key(QStringLiteral("isCancelled"), &D::isCancelled, &D::setIsCancelled)
        .build();
    return table;
}

TRVProgressDescriptor::TRVProgressDescriptor(const QString& title, const QString& infoText, bool allowCancel)
    : m_allowCancel(allowCancel)
    , m_isIndeterminate(true)
    , m_title(title)
    , m_infoText(infoText)
{
}

// Choosing this constructor is what makes the descriptor determinate for good, as the flag is
// const. A range of 5 to 10 starts at position 5. Nothing checks that the minimum lies below the
// maximum.
TRVProgressDescriptor::TRVProgressDescriptor(const QString& title, const QString& infoText, double minValue,
                                             double maxValue, bool allowCancel)
    : m_allowCancel(allowCancel)
    , m_isIndeterminate(false)
    , m_title(title)
    , m_infoText(infoText)
    , m_minValue(minValue)
    , m_maxValue(maxValue)
    , m_currentValue(minValue)
{
}

QImage TRVProgressDescriptor::image() const
{
    // The returned copy is made before the locker is destroyed, so the caller gets a whole value
    // that a later setter cannot change.
    QMutexLocker locker(&m_mutex);
    return m_image;
}

void TRVProgressDescriptor::setImage(const QImage& image)
{
    // QImage shares its pixels; detach here so the caller's later drawing does not reach us.
    QImage copy = image.copy();
    // The lock is taken only after the pixels are copied, so a large image does not keep readers
    // of the texts waiting.
    QMutexLocker locker(&m_mutex);
    m_image = std::move(copy);
}

QString TRVProgressDescriptor::title() const
{
    // Each getter locks on its own: reading the title and then the info text can pair an old title
    // with a new info text if a writer comes in between.
    QMutexLocker locker(&m_mutex);
    return m_title;
}

void TRVProgressDescriptor::setTitle(const QString& title)
{
    QMutexLocker locker(&m_mutex);
    m_title = title;
}

QString TRVProgressDescriptor::infoText() const
{
    QMutexLocker locker(&m_mutex);
    return m_infoText;
}

void TRVProgressDescriptor::setInfoText(const QString& infoText)
{
    QMutexLocker locker(&m_mutex);
    m_infoText = infoText;
}

QString TRVProgressDescriptor::progressDescription() const
{
    QMutexLocker locker(&m_mutex);
    return m_progressDescription;
}

void TRVProgressDescriptor::setProgressDescription(const QString& progressDescription)
{
    QMutexLocker locker(&m_mutex);
    m_progressDescription = progressDescription;
}
