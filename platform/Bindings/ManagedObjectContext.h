#pragma once

#include <memory>

// The managed-object context a controller or a field holds for whoever owns the model objects. The
// platform layer only keeps and hands it back; the owner subclasses it for what it stores.
class ManagedObjectContext
{
public:
    virtual ~ManagedObjectContext() = default;
};

using ManagedObjectContextHandle = std::shared_ptr<ManagedObjectContext>;
