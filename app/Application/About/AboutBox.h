#pragma once

#include <QLabel>
#include <QObject>
#include <QPointer>

#include <memory>

class Bundle;
class QWidget;

// The about window: the application's version line and copyright, from the main bundle's string
// table and Info dictionary. Made on the first About command and shown again on later ones; the
// window reopens where the user left it ("AboutBoxWindow").
class AboutBox : public QObject
{
public:
    static inline const QString frameAutosaveName = QStringLiteral("AboutBoxWindow");

    AboutBox();
    ~AboutBox() override;

    // The window, built and filled on first request.
    QWidget* window();
    void showWindow(QObject* sender);
    void closeDialog(QObject* sender);

    QLabel* versionString() const { return m_versionString; }
    QLabel* copyrightString() const { return m_copyrightString; }

    // "<version word> <short version> (<build>)" of a bundle; a missing Info key reads "(null)".
    static QString versionLine(const Bundle& bundle);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void saveFrame();

    std::unique_ptr<QWidget> m_window;
    QPointer<QLabel> m_versionString;
    QPointer<QLabel> m_copyrightString;
};
