#pragma once

class QWidget;

// The gallery page of the cover-flow browser: a row of sample cards with its scroller and an
// accessory that names the selected card, beside a log of the actions it sends.
QWidget* coverFlowPage();
