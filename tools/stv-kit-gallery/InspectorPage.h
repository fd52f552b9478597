#pragma once

class QWidget;

// The form inspector with a field of every kind bound to sample objects, edited in place; its
// editable state (a read-only click switches it) and display modes.
QWidget* inspectorPage();
