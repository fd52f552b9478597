#pragma once

class QWidget;

// The form inspector with text, check-box, pop-up, colour and image fields, its editable state
// and display modes.
QWidget* inspectorPage();
