#pragma once

#include <QList>

#include <memory>

// Filters of a set of shared objects by class: members that are instances of `Class` or of a
// subclass of it. Works on any range of std::shared_ptr (QSet, std::set, QList).
namespace TRVNSSetExtension {

template <class Class, class Set>
bool hasMembersOfClass(const Set& set)
{
    for (const auto& member : set) {
        if (std::dynamic_pointer_cast<Class>(member))
            return true;
    }
    return false;
}

// The members of the class, in the set's enumeration order.
template <class Class, class Set>
QList<std::shared_ptr<Class>> membersOfClass(const Set& set)
{
    QList<std::shared_ptr<Class>> members;
    for (const auto& member : set) {
        if (auto typed = std::dynamic_pointer_cast<Class>(member))
            members.append(std::move(typed));
    }
    return members;
}

} // namespace TRVNSSetExtension
