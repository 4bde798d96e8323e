// ArrangeAtMeshVertices: placement settings for copies of a template at the
// vertices of a mesh. It holds the settings only; nothing reads them yet.
#pragma once
#include <memory>
#include <string>

#include "engine/core/Engine.h"
#include "engine/gfx/Geometry.h"

namespace game {

class ArrangeAtMeshVertices : public engine::Component {
    QUIV_COMPONENT(ArrangeAtMeshVertices)
public:
    std::shared_ptr<const engine::gfx::Mesh> mesh;
    std::string childPrefab;  // a template path
    engine::Vec3 angleOffset;
    float sizeScale = 1;
    bool update = false;

    void ListFields(engine::FieldVisitor& f) override {
        f.Value("meshVertices", mesh ? int64_t(mesh->vertices.size()) : int64_t(0));
        f.Value("childPrefab", childPrefab);
        f.Value("angleOffset", angleOffset);
        f.Value("sizeScale", sizeScale);
        f.Value("update", update);
    }
};

}  // namespace game
