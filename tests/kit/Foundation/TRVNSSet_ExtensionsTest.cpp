/*
 * Checks that filtering a set by class also finds objects of derived classes.
 */
#include "TRVNSSet_Extensions.h"

#include <gtest/gtest.h>

#include <set>

namespace {
// The virtual destructor makes the hierarchy polymorphic, which a run-time type check through a
// base pointer needs.
struct Shape { virtual ~Shape() = default; };
struct Circle : Shape {};
struct Disc : Circle {};
struct Square : Shape {};
} // namespace

TEST(TRVNSSetExtension, FiltersMembersByClassIncludingSubclasses)
{
    const auto circle = std::make_shared<Circle>();
    const auto disc = std::make_shared<Disc>();
    const std::set<std::shared_ptr<Shape>> shapes{circle, disc, std::make_shared<Square>()};

    EXPECT_TRUE(TRVNSSetExtension::hasMembersOfClass<Circle>(shapes));
    // Matching goes one way: a plain Circle is not a Disc.
    EXPECT_FALSE(TRVNSSetExtension::hasMembersOfClass<Disc>(std::set<std::shared_ptr<Shape>>{circle}));
    const QList<std::shared_ptr<Circle>> circles = TRVNSSetExtension::membersOfClass<Circle>(shapes);
    EXPECT_EQ(circles.size(), 2);
    // The set orders its members by pointer, so the result is checked without relying on their
    // order.
    EXPECT_TRUE(circles.contains(circle));
    EXPECT_TRUE(circles.contains(disc));
}
