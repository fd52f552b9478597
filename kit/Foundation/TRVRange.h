#pragma once

#include <QtGlobal>

#include <limits>

// A run of indexes (location and length), as text ranges and index ranges are passed between
// the kit's string and collection helpers. A location of TRVNotFound marks "no range".
struct TRVRange {
    qsizetype location = 0;
    qsizetype length = 0;

    qsizetype end() const { return location + length; }
    friend bool operator==(const TRVRange&, const TRVRange&) = default;
};

constexpr qsizetype TRVNotFound = std::numeric_limits<qsizetype>::max();
