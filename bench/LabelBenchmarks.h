#pragma once

// A store of 20,000 label sheets: making the label pane as the launch does, and showing it the
// first time (the store read, the list filled and painted), with the heap the shown pane holds.
void registerLabelBenchmarks();
