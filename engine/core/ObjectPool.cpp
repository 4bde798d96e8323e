/*
 * Each template path has a kept list of waiting copies and an out list of copies handed out, and
 * Spawn moves a copy from the first to the second. CreatePool and Spawn both build copies through
 * Make, which puts them under one inactive holder shared by the pools. The lists hold references
 * while the object tree does the owning, so entries can die at any time. Prune drops those before
 * a list's size is compared with a count or limit.
 */
#include "engine/core/ObjectPool.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {

ObjectPool* ObjectPool::Find(const Engine& engine) { return engine.FindByType<ObjectPool>(); }

Object& ObjectPool::Holder() {
    // A holder that has gone or been moved elsewhere is replaced. Copies left under the earlier
    // one then fail Spawn's parent test and are passed over.
    if (Object* h = holder.Get(); h && h->Parent() == &GetObject()) return *h;
    // Copies wait under an inactive object, so their hooks run only once they are taken out.
    Object& h = GetEngine().CreateObject("Kept", &GetObject());
    h.SetActive(false);
    holder = &h;
    return h;
}

Object* ObjectPool::Make(std::string_view templatePath) { return GetEngine().Instantiate(templatePath, &Holder()); }

void ObjectPool::Prune(std::vector<Ref<Object>>& list) {
    // An object marked for destruction can still be reached through its reference, so an
    // empty-reference test alone would count it as alive.
    std::erase_if(list, [](const Ref<Object>& r) { return !r || r->IsPendingDestroy(); });
}

bool ObjectPool::CreatePool(std::string_view templatePath, int count) {
    if (!GetEngine().HasTemplate(templatePath)) {
        Log::Error("object pool: no template at \"" + std::string(templatePath) + "\"");
        return false;
    }
    auto it = pools.find(templatePath);
    if (it == pools.end()) it = pools.emplace(std::string(templatePath), Pool{}).first;
    Pool& pool = it->second;
    if (count > kMaxCopies) {
        Log::Warning("object pool \"" + std::string(templatePath) + "\": " + std::to_string(count) + " copies asked for, " +
                     std::to_string(kMaxCopies) + " kept at most");
        count = kMaxCopies;
    }
    // The limit only grows: a count of 4 leaves it at 32, 100 raises it to 100, and a later 10
    // keeps 100.
    pool.limit = std::max(pool.limit, count);
    Prune(pool.kept);
    // Makes only what is lacking: with three kept and a count of four, one copy is built. A zero
    // or negative count builds none.
    while (int(pool.kept.size()) < count) {
        Object* copy = Make(templatePath);
        if (!copy) return false;
        pool.kept.emplace_back(copy);
    }
    return true;
}

Object* ObjectPool::Spawn(std::string_view templatePath, Object* parent) {
    auto it = pools.find(templatePath);
    if (it == pools.end()) {
        // A count of zero registers the pool with its default limit and builds nothing; the copy
        // is made below.
        if (!CreatePool(templatePath, 0)) return nullptr;
        it = pools.find(templatePath);
    }
    Pool& pool = it->second;
    // Destroyed copies give their places back here, before the limit is tested.
    Prune(pool.out);
    if (int(pool.out.size()) >= pool.limit) {
        if (!pool.warned)
            Log::Warning("object pool \"" + std::string(templatePath) + "\": " + std::to_string(pool.limit) +
                         " copies are out; no more until some are gone");
        pool.warned = true;
        return nullptr;
    }
    Object* copy = nullptr;
    while (!copy && !pool.kept.empty()) {
        Object* candidate = pool.kept.back().Get();
        pool.kept.pop_back();
        // Only a copy still waiting where the pool put it is handed out.
        if (candidate && !candidate->IsPendingDestroy() && candidate->Parent() == holder.Get()) copy = candidate;
    }
    if (!copy) copy = Make(templatePath);
    if (!copy) return nullptr;
    // Leaving the inactive holder is what activates the copy. Hooks that add other pools do not
    // disturb this reference, since map entries stay put.
    copy->SetParent(parent);
    pool.out.emplace_back(copy);
    // A successful spawn arms the warning again for the next time the limit is hit.
    pool.warned = false;
    return copy;
}

int ObjectPool::KeptCount(std::string_view templatePath) const {
    auto it = pools.find(templatePath);
    if (it == pools.end()) return 0;
    return int(std::count_if(it->second.kept.begin(), it->second.kept.end(), [](const Ref<Object>& r) { return bool(r); }));
}

int ObjectPool::OutCount(std::string_view templatePath) const {
    auto it = pools.find(templatePath);
    if (it == pools.end()) return 0;
    return int(std::count_if(it->second.out.begin(), it->second.out.end(),
                             [](const Ref<Object>& r) { return r && !r->IsPendingDestroy(); }));
}

int ObjectPool::Limit(std::string_view templatePath) const {
    auto it = pools.find(templatePath);
    return it == pools.end() ? 0 : it->second.limit;
}

void ObjectPool::ListFields(FieldVisitor& f) {
    f.Ref("holder", holder);
    for (auto& [path, pool] : pools) {
        f.Refs(path + ".kept", pool.kept);
        f.Refs(path + ".out", pool.out);
        f.Value(path + ".limit", pool.limit);
    }
}

}  // namespace engine
