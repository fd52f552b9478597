#pragma once

#include <QWidget>

// The translucent black overlay that dims a window's content while a sheet hangs on it. It keeps
// the size of the widget it covers.
class TRVSheetPresentationView : public QWidget
{
    // Needed for the overlay to be told apart from the window's other children.
    Q_OBJECT

public:
    explicit TRVSheetPresentationView(QWidget* contentView);
    // Detaches its running fades first: when the window goes while a fade runs, a fade stopped by
    // the overlay's own teardown must not act on the half-destroyed overlay.
    ~TRVSheetPresentationView() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};
