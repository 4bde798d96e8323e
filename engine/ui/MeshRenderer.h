// MeshRenderer: a mesh in the world, drawn through the main camera with its
// per-vertex colours, tinted by its material's "_Color" and textured by the
// material's first texture, which repeats past its edges (so a texture offset
// scrolls it without end). Positions are in the object's own units, y up;
// uvs 0..1 across the texture, origin top-left.
//
// Material: named colours and named textures (a content path with an offset
// and a scale in texture units), in the order they were added. Renderers
// share a material through SharedMaterial: a change shows on every renderer
// that holds it. GetMaterial gives this renderer its own copy (made at the
// first call), so a change shows on this one only.
//
//   auto& plane = ground.AddComponent<engine::MeshRenderer>();
//   plane.Mesh = std::make_shared<engine::gfx::Mesh>(engine::gfx::Polygon(corners, colours));
//   plane.SharedMaterial = std::make_shared<engine::Material>();
//   plane.SharedMaterial->SetTexture("_MainTex", "sprites/decor/grass.svg");
//   plane.SharedMaterial->SetTextureOffset("_MainTex", {0.25f, 0});
//   plane.GetMaterial().SetColor("_Color", {1, 0.8f, 0.8f, 1});   // this plane only
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"
#include "engine/gfx/Geometry.h"
#include "engine/ui/Drawable.h"

namespace engine {

class Material {
public:
    struct TextureSlot {
        std::string Name;
        std::string Path;
        Vec2 Offset{0, 0};
        Vec2 Scale{1, 1};
    };

    // White for a colour the material does not have.
    Color GetColor(std::string_view name) const;
    void SetColor(std::string_view name, Color color);
    bool HasColor(std::string_view name) const;

    void SetTexture(std::string_view name, std::string path);
    const std::vector<TextureSlot>& Textures() const { return textures; }
    std::vector<std::string> TexturePropertyNames() const;
    // (0, 0) for a texture the material does not have; setting one it does not have changes nothing.
    Vec2 GetTextureOffset(std::string_view name) const;
    void SetTextureOffset(std::string_view name, Vec2 offset);

private:
    TextureSlot* Find(std::string_view name);
    const TextureSlot* Find(std::string_view name) const;
    std::vector<std::pair<std::string, Color>> colors;
    std::vector<TextureSlot> textures;
};

class MeshRenderer : public Component, public Drawable {
    QUIV_COMPONENT(MeshRenderer)
public:
    std::shared_ptr<const gfx::Mesh> Mesh;
    std::shared_ptr<Material> SharedMaterial;
    int SortingOrder = 0;

    // This renderer's own material: a copy of the shared one (or a new one), made at the first call.
    Material& GetMaterial();
    bool HasOwnMaterial() const { return ownMaterial != nullptr; }
    // What it is drawn with: its own material when it has one, else the shared one (none: white, untextured).
    const Material* DrawnMaterial() const { return ownMaterial ? ownMaterial.get() : SharedMaterial.get(); }

    int DrawOrder() const override { return SortingOrder; }
    void Draw(const DrawContext& context) const override;
    void ListFields(FieldVisitor& f) override;

    MeshRenderer() = default;
    // A copy shares the mesh and the shared material and has its own copy of an own material.
    MeshRenderer(const MeshRenderer& o)
        : Component(o), Drawable(o), Mesh(o.Mesh), SharedMaterial(o.SharedMaterial), SortingOrder(o.SortingOrder),
          ownMaterial(o.ownMaterial ? std::make_shared<Material>(*o.ownMaterial) : nullptr) {}

private:
    std::shared_ptr<Material> ownMaterial;
    mutable gfx::Mesh screen, cut;  // kept between frames: drawing allocates nothing once warm
};

}  // namespace engine
