#pragma once

#include <QObject>

class QWidget;
class TRVSheetPresentationView;

// Dims a window's content behind its sheet: callers bracket a sheet with
// prepareSheetPresentationForWindow() and cleanUpSheetPresentationForWindow() on the one shared
// object. The overlay fades in and out over a second. Main thread only.
class TRVSheetPresentation : public QObject
{
public:
    static TRVSheetPresentation& sharedSheetPresentation();

    TRVSheetPresentation(const TRVSheetPresentation&) = delete;
    TRVSheetPresentation& operator=(const TRVSheetPresentation&) = delete;

    // The switch of the General preferences; this class does not store it.
    bool useHighlightEffect() const { return m_useHighlightEffect; }
    void setUseHighlightEffect(bool useHighlightEffect) { m_useHighlightEffect = useHighlightEffect; }

    // Adds and fades in the overlay unless the window has one or the effect is off.
    void prepareSheetPresentationForWindow(QWidget* window);
    // Fades out and removes the window's overlay, whatever the switch says.
    void cleanUpSheetPresentationForWindow(QWidget* window);

    // The overlay of a window (the last one found), or null. An overlay that is fading out
    // counts until it is removed.
    static TRVSheetPresentationView* presentationViewForWindow(QWidget* window);
    // The widget an overlay covers: a main window's central widget, else the window itself.
    static QWidget* contentViewForWindow(QWidget* window);

private:
    TRVSheetPresentation();

    bool m_useHighlightEffect = true;
};
