#pragma once

#include <QByteArray>

// A linear symbol as the engine hands it to the views: one byte per module, '1' for a bar (dark)
// module and '0' for a space (light) module, leftmost module first. Its length is the number of
// modules.
using ModuleString = QByteArray;
