#pragma once

class QWidget;

// The gallery page of the button bars and the small controls: anchored button bars in a split
// view (their handles drag the divider), a bordered bar, unanchored buttons, themed segmented
// controls and bordered views, rounded boxes, a URL field and pane resize grips.
QWidget* barsPage();
