#include "Barcodes/Model/ModuleString.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <array>

TEST(ModuleWriter, WritesPastItsReservation)
{
    // Reservations below, at and above what is written: the writer grows where it must.
    for (const qsizetype reserved : {0, 1, 7, 12, 13, 100}) {
        SCOPED_TRACE(reserved);
        ModuleWriter writer(reserved);
        writer.append(QByteArrayView("1011"));
        writer.append(QByteArrayView());
        writer.fill(3, '0');
        writer.append(std::array<char, 5>{'1', '1', '0', '1', '1'});
        writer.fill(0, '1');
        EXPECT_EQ(writer.size(), 12);
        EXPECT_EQ(writer.take(), QByteArray("101100011011"));
        // Taken: the writer starts again from nothing.
        writer.append(QByteArrayView("01"));
        EXPECT_EQ(writer.take(), QByteArray("01"));
    }
}
