#pragma once

#include "Layers/Layer.h"

#include <QWidget>

#include <memory>

// A widget that shows a layer tree: the root layer's bounds follow the widget's size, the tree is
// laid out before each paint and drawn with the y axis flipped once, so layers stay y-up.
class LayerHostWidget : public QWidget
{
public:
    explicit LayerHostWidget(QWidget* parent = nullptr);
    ~LayerHostWidget() override;

    std::shared_ptr<Layer> layer() const { return m_layer; }
    void setLayer(std::shared_ptr<Layer> layer);

    // The root takes the widget's current size and the tree is laid out at once.
    void layoutLayersNow();

    // Draws a tree's presented geometry into a painter whose device is `height` high.
    static void renderLayerTree(QPainter& painter, const Layer& root, double height);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void matchRootToSize();
    // The tree animates and asks for drawing only while it is on screen.
    void connectDisplay(bool onScreen);

    std::shared_ptr<Layer> m_layer;
    bool m_isPainting = false;
};
