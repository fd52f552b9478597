#pragma once

class QWidget;

// The gallery page of the outline source list: a sidebar over a sample tree, beside a log of the
// notifications its delegate hears.
QWidget* sourceListPage();
