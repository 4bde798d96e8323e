// ObjectPool: the object-pool service. Copies of templates (registered by
// resource path, Engine::RegisterTemplate) are made ahead of time and kept
// inactive under the pool's object, then taken out instead of being built at
// the moment they are needed. A copy that is taken out belongs to the caller:
// the pool never hands it out again, whatever becomes of it.
//
// Limits: a pool keeps at most kMaxCopies copies ready, and hands out copies
// while fewer than its limit — max(its starting size, kDefaultLimit), capped at
// kMaxCopies — are still alive; past that Spawn gives none and logs one warning
// for the pool, so a burst of requests cannot fill memory.
//
//   auto* pool = engine::ObjectPool::Find(engine);         // the pool of the loaded screen sets
//   pool->CreatePool("effects/Confetti", 4);                // four inactive copies kept ready
//   engine::Object* fx = pool->Spawn("effects/Confetti", &canvas);  // active, under the canvas
//
// Main thread only.
#pragma once
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

namespace engine {

class ObjectPool : public Component {
    QUIV_COMPONENT(ObjectPool)
public:
    static constexpr int kDefaultLimit = 32;
    static constexpr int kMaxCopies = 4096;

    ObjectPool() = default;
    ObjectPool(const ObjectPool&) = delete;  // kept copies belong to one pool

    // The first active pool in the loaded screen sets; none without one.
    static ObjectPool* Find(const Engine& engine);

    // Keeps at least `count` inactive copies of the template ready. False (logged) for an unknown template.
    bool CreatePool(std::string_view templatePath, int count);
    // A kept copy, else a new one, moved under `parent` (its local placement kept) and made active.
    // None for an unknown template (logged) or when the pool's limit of live copies is reached.
    Object* Spawn(std::string_view templatePath, Object* parent);

    int KeptCount(std::string_view templatePath) const;  // ready, inactive
    int OutCount(std::string_view templatePath) const;   // handed out and still alive
    int Limit(std::string_view templatePath) const;      // 0 for a template without a pool

    void ListFields(FieldVisitor& f) override;

private:
    struct Pool {
        std::vector<Ref<Object>> kept;
        std::vector<Ref<Object>> out;
        int limit = kDefaultLimit;
        bool warned = false;
    };
    Object& Holder();
    Object* Make(std::string_view templatePath);
    static void Prune(std::vector<Ref<Object>>& list);

    Ref<Object> holder;
    std::map<std::string, Pool, std::less<>> pools;
};

}  // namespace engine
