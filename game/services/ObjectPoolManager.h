// ObjectPoolManager: prepares the screen set's object pools when it is
// created: for each entry of lstPool, a pool of the entry's template with
// Size copies, all of them taken out at once under the entry's parent.
// Instance is the manager created last. The pool itself is the engine's
// object-pool service (engine/core/ObjectPool.h), found in the loaded screen
// sets or added to this manager's object.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/ObjectPool.h"
#include "game/services/Singleton.h"

namespace game {

// One pool to prepare: Size copies of the template at Prefab (a template path), under Parent.
struct PoolAndInstantiate {
    int Size = 0;
    std::string Prefab;
    engine::Ref<engine::Object> Parent;
};

class ObjectPoolManager : public Latest<ObjectPoolManager> {
    QUIV_COMPONENT(ObjectPoolManager)
public:
    std::optional<std::vector<PoolAndInstantiate>> lstPool;  // none: no pools

    void CreatePoolInstantiate();
    void CreatePool(const PoolAndInstantiate& poolObj);
    // The pool service this manager prepares (found, or added to this object).
    engine::ObjectPool& Pool();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;
};

}  // namespace game
