/*
 * Creates each listed pool and at once spawns its copies under the entry's parent, using one
 * engine pool service found or added on demand.
 */
#include "game/services/ObjectPoolManager.h"

namespace game {

void ObjectPoolManager::OnCreated() {
    // The base call makes this manager the Instance; this override would otherwise skip it.
    Latest::OnCreated();
    CreatePoolInstantiate();
}

engine::ObjectPool& ObjectPoolManager::Pool() {
    if (auto* pool = engine::ObjectPool::Find(GetEngine())) return *pool;
    return GetObject().AddComponent<engine::ObjectPool>();
}

void ObjectPoolManager::CreatePoolInstantiate() {
    if (!lstPool) return;
    for (const PoolAndInstantiate& entry : *lstPool) CreatePool(entry);
}

void ObjectPoolManager::CreatePool(const PoolAndInstantiate& poolObj) {
    engine::ObjectPool& pool = Pool();
    if (!pool.CreatePool(poolObj.Prefab, poolObj.Size)) return;
    // Runs only for a pool that CreatePool accepted, and ends at the first copy Spawn does not
    // give.
    for (int i = 0; i < poolObj.Size; ++i)
        if (!pool.Spawn(poolObj.Prefab, poolObj.Parent.Get())) break;
}

void ObjectPoolManager::ListFields(engine::FieldVisitor& f) {
    if (!lstPool) return;
    for (size_t i = 0; i < lstPool->size(); ++i) {
        PoolAndInstantiate& entry = (*lstPool)[i];
        const std::string at = "lstPool[" + std::to_string(i) + "].";
        f.Value(at + "Size", entry.Size);
        f.Value(at + "Prefab", entry.Prefab);
        f.Ref(at + "Parent", entry.Parent);
    }
}

}  // namespace game
