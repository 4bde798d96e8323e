// CopyCensus: the check behind Engine::Copy that every reference a copied
// component holds is in its field list. While a component is cloned, each Ref
// made inside the clone records its address here (engine/core/Ref.h); the copy
// then lists the clone's fields to remap them, and any recorded Ref that is
// not empty and was not listed is one the remapping missed: it still points
// where the original's did. Engine::Copy warns for each, naming the type.
//
// One census lives for the length of one Engine::Copy, on that thread.
#pragma once
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Object;
class Component;

class CopyCensus final : public RefCensus {
public:
    using ObjectPairs = std::vector<std::pair<const Object*, Object*>>;
    using ComponentPairs = std::vector<std::pair<const Component*, Component*>>;

    CopyCensus();
    ~CopyCensus();
    CopyCensus(const CopyCensus&) = delete;
    CopyCensus& operator=(const CopyCensus&) = delete;

    // The clone of one component, recording the Refs it makes as held by copy number `owner`.
    static std::unique_ptr<Component> Clone(const Component& original, size_t owner);
    // A Ref the field lists named.
    void Listed(const void* ref) { listed.insert(ref); }
    // Warns once for each recorded Ref that is set and was not listed (naming the copied
    // tree by its original), and returns how many.
    size_t ReportUnlisted(const Object& originalRoot, const ObjectPairs& objects, const ComponentPairs& comps) const;

    void Made(const void* ref, TokenFn token) override;
    void Gone(const void* ref) override { made.erase(ref); }

private:
    struct Entry {
        TokenFn token;
        size_t owner;
    };
    RefCensus* previous;
    bool recording = false;
    size_t owner = 0;
    std::unordered_map<const void*, Entry> made;
    std::unordered_set<const void*> listed;
};

}  // namespace engine
