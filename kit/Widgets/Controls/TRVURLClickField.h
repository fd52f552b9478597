#pragma once

#include "KeyedArchiver/KeyedCoding.h"

#include <QLabel>

// A field that looks like a plain blue label and acts as a link: every press on it opens its URL
// string with the desktop's handler (as one argument, never through a shell), and the pointer is a
// pointing hand over it. The shown text is independent of the URL. A string that is no absolute URL
// opens nothing.
class TRVURLClickField : public QLabel, public KeyedCoding
{
    Q_OBJECT

public:
    explicit TRVURLClickField(QWidget* parent = nullptr);

    static QString archiveName() { return QStringLiteral("TRVURLClickField"); }
    QString archiveClassName() const override { return archiveName(); }
    // The frame, the shown text and "URLString" (keyed archives are the only ones written here).
    void encodeWithCoder(KeyedArchiver& coder) const override;
    static KeyedObject initWithCoder(KeyedUnarchiver& coder);
    static void registerArchiveClasses();

    QString URLString() const { return m_URLString; }
    // The shown text and the display stay as they are.
    void setURLString(const QString& string) { m_URLString = string; }

    // Asks the desktop to open the URL; false when the string is no URL.
    bool openURL() const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    // The second press of a double click arrives as this event; it opens the URL again.
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void initCell();

    QString m_URLString;
};
