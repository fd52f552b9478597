#pragma once

#include "Application/About/URLTextView.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>

class QWidget;

// The credits window: the bundle's "License.rtf" in a text view whose web and mail addresses are
// live links. The application controller keeps one and shows it again on later requests.
class LicenseWindowController : public QObject
{
public:
    LicenseWindowController();
    ~LicenseWindowController() override;

    // The window, built and filled on first request.
    QWidget* window();
    URLTextView* textView() const { return m_textView; }
    void showWindow(QObject* sender);
    void centerWindow();

protected:
    // The rich-text file shown (name without extension) and the hook run once the window exists.
    explicit LicenseWindowController(QString rtfName);
    virtual void awakeFromNib();

private:
    QString m_rtfName;
    std::unique_ptr<QWidget> m_window;
    QPointer<URLTextView> m_textView;
};

// The kit's shared licence-text window: "TRVLicense.rtf", titled with the application's name.
class TRVLicenseWindowController : public LicenseWindowController
{
public:
    static TRVLicenseWindowController* sharedLicenseWindow();
    void showLicenseWindow(QObject* sender);

protected:
    void awakeFromNib() override;

private:
    TRVLicenseWindowController();
};
