#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstring>

// A linear symbol as the engine hands it to the views: one byte per module, '1' for a bar (dark)
// module and '0' for a space (light) module, leftmost module first. Its length is the number of
// modules.
using ModuleString = QByteArray;

// Appends modules in place. QByteArray's own append goes through its general insert, which costs
// more than the copy itself; encoders append a few modules at a time for every keystroke.
// more must not point into modules (growing may move them).
inline void appendModules(ModuleString& modules, QByteArrayView more)
{
    const qsizetype at = modules.size();
    if (more.isEmpty())
        return;
    modules.resize(at + more.size());
    std::memcpy(modules.data() + at, more.data(), std::size_t(more.size()));
}
