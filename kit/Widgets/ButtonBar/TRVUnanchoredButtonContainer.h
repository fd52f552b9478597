#pragma once

#include <QWidget>

// A plain holder of unanchored buttons that gives each of its direct children the unanchored
// height, once, when it awakes.
class TRVUnanchoredButtonContainer : public QWidget
{
    Q_OBJECT

public:
    explicit TRVUnanchoredButtonContainer(QWidget* parent = nullptr);

    // Every direct child keeps its width and origin and becomes 22 points high.
    void awakeFromNib();
};
