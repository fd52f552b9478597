#pragma once

#include <memory>

class LinkBack;

// What a published server tells its owner. Both run on the main thread.
class LinkBackServerDelegate
{
public:
    virtual ~LinkBackServerDelegate() = default;

    // The client asked to edit the link's item: the first request of an item makes the link, later
    // requests for the same item bring the same link again.
    virtual void linkBackClientDidRequestEdit(const std::shared_ptr<LinkBack>& link) = 0;
    // The client ended the link, or went away.
    virtual void linkBackDidClose(const std::shared_ptr<LinkBack>& link) = 0;
};
