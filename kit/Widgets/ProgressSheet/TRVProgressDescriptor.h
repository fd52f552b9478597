#pragma once

#include "KeyValueCoding/KeyValueCoding.h"

#include <QImage>
#include <QMutex>
#include <QString>
#include <QStringList>

#include <atomic>

// One state of a progress window: texts, an image and, when determinate, a range and a position.
// The work writes the position and texts from its worker thread while the window reads them on
// the main thread, so every property is read and written whole.
class TRVProgressDescriptor : public KeyValueCoding
{
public:
    STV_KEY_VALUE_CODING(TRVProgressDescriptor)

    // Indeterminate; the range and position are 0.
    TRVProgressDescriptor(const QString& title, const QString& infoText, bool allowCancel);
    // Determinate; the position starts at the minimum.
    TRVProgressDescriptor(const QString& title, const QString& infoText, double minValue, double maxValue,
                          bool allowCancel);

    bool allowCancel() const { return m_allowCancel; }
    bool isIndeterminate() const { return m_isIndeterminate; }

    QImage image() const;
    void setImage(const QImage& image);
    QString title() const;
    void setTitle(const QString& title);
    QString infoText() const;
    void setInfoText(const QString& infoText);
    QString progressDescription() const;
    void setProgressDescription(const QString& progressDescription);

    double minValue() const { return m_minValue.load(); }
    void setMinValue(double value) { m_minValue.store(value); }
    double maxValue() const { return m_maxValue.load(); }
    void setMaxValue(double value) { m_maxValue.store(value); }
    double currentValue() const { return m_currentValue.load(); }
    void setCurrentValue(double value) { m_currentValue.store(value); }

    bool isCancelled() const { return m_isCancelled.load(); }
    void setIsCancelled(bool cancelled) { m_isCancelled.store(cancelled); }

private:
    const bool m_allowCancel;
    const bool m_isIndeterminate;
    mutable QMutex m_mutex;
    QImage m_image;                  // guarded by m_mutex
    QString m_title;                 // guarded by m_mutex
    QString m_infoText;              // guarded by m_mutex
    QString m_progressDescription;   // guarded by m_mutex
    std::atomic<double> m_minValue = 0.0;
    std::atomic<double> m_maxValue = 0.0;
    std::atomic<double> m_currentValue = 0.0;
    std::atomic<bool> m_isCancelled = false;
};

// The names of the descriptor's properties, in declaration order; the keys of an update
// notification's user info.
extern const QStringList TRVProgressDescriptorProperties;
