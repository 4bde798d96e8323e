/*
 * Finds references that a cloned component holds but does not list. A census installs itself as
 * the current one, notes the Refs made while Clone runs and forgets those that go away. The caller
 * then names the listed ones through Listed, and ReportUnlisted warns about the rest.
 */
#include "engine/core/CopyCensus.h"

#include "engine/core/Component.h"
#include "engine/core/Log.h"

namespace engine {

// Censuses nest like a stack: the destructor puts back the one found here, so they must end in
// reverse order of creation.
CopyCensus::CopyCensus() : previous(detail::refCensus) { detail::refCensus = this; }

CopyCensus::~CopyCensus() { detail::refCensus = previous; }

std::unique_ptr<Component> CopyCensus::Clone(const Component& original, size_t owner) {
    auto* census = dynamic_cast<CopyCensus*>(detail::refCensus);
    if (!census) return original.Clone();
    // Recording is on for the clone call alone, so Refs made elsewhere during the copy are not
    // noted.
    census->recording = true;
    census->owner = owner;
    auto clone = original.Clone();
    census->recording = false;
    return clone;
}

void CopyCensus::Made(const void* ref, TokenFn token) {
    if (recording) made[ref] = {token, owner};
}

size_t CopyCensus::ReportUnlisted(const Object& originalRoot, const ObjectPairs& objects, const ComponentPairs& comps) const {
    // What a token belongs to: an object or component of either tree, by its path.
    auto where = [&](const LifeToken* token) -> std::string {
        for (auto& [from, to] : objects) {
            if (from->Life().get() == token) return from->Path() + " in the original";
            if (to->Life().get() == token) return to->Path() + " in the copy";
        }
        for (auto& [from, to] : comps) {
            if (from->Life().get() == token)
                return std::string(from->TypeName()) + " on " + from->GetObject().Path() + " in the original";
            if (to->Life().get() == token)
                return std::string(to->TypeName()) + " on " + to->GetObject().Path() + " in the copy";
        }
        return "something outside the copied tree";
    };
    size_t count = 0;
    for (auto& [ref, entry] : made) {
        const LifeToken* token = entry.token(ref);
        // A null token means an empty Ref, which needs no remapping.
        if (!token || listed.count(ref)) continue;
        // The owner number is an index into comps: a clone made when comps holds 3 pairs gets
        // owner 3 and becomes comps[3].
        const Component& holder = *comps[entry.owner].second;
        Log::Warning("copy of " + originalRoot.Path() + ": " + std::string(holder.TypeName()) + " on " +
                     holder.GetObject().Path() + " holds a reference its ListFields does not list (to " + where(token) +
                     "): a copy cannot point it at the copied objects");
        ++count;
    }
    return count;
}

}  // namespace engine
