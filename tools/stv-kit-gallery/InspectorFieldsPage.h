#pragma once

class QWidget;

// The form inspector's fields laid out in a plain form: text and integer fields, the hosted
// controls (colour, check box, date, rating, small button, image), a separator, a label pop-up
// and two image wells, bound to sample objects whose values show in a log line.
QWidget* inspectorFieldsPage();
