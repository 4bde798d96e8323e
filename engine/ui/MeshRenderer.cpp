/*
 * Draws a world mesh with its material's tint and first texture, and keeps the material's named
 * colours and textures. Draw transforms the vertices into a screen buffer, noting their bounds and
 * whether the uvs stay within 0..1. The bounds size the texture request, and the uv test decides
 * whether the triangles go out directly or are first cut by RepeatMesh. Both buffers are mutable
 * members, so draws of one renderer must not overlap.
 */
#include "engine/ui/MeshRenderer.h"

#include <algorithm>

#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"

namespace engine {

Color Material::GetColor(std::string_view name) const {
    for (const auto& [n, c] : colors)
        if (n == name) return c;
    return Color::White();
}

// Replaces in place or appends, so each name occurs once and keeps its position.
void Material::SetColor(std::string_view name, Color color) {
    for (auto& [n, c] : colors)
        if (n == name) {
            c = color;
            return;
        }
    colors.emplace_back(std::string(name), color);
}

bool Material::HasColor(std::string_view name) const {
    return std::any_of(colors.begin(), colors.end(), [&](const auto& p) { return p.first == name; });
}

Material::TextureSlot* Material::Find(std::string_view name) {
    for (TextureSlot& t : textures)
        if (t.Name == name) return &t;
    return nullptr;
}

// The cast lets both overloads share one search; the non-const one changes nothing itself.
const Material::TextureSlot* Material::Find(std::string_view name) const { return const_cast<Material*>(this)->Find(name); }

// Replacing a path keeps the slot's Offset and Scale; a new slot starts at (0, 0) and (1, 1). The
// first texture added stays the one Draw uses.
void Material::SetTexture(std::string_view name, std::string path) {
    if (TextureSlot* t = Find(name)) t->Path = std::move(path);
    else textures.push_back({std::string(name), std::move(path)});
}

std::vector<std::string> Material::TexturePropertyNames() const {
    std::vector<std::string> out;
    for (const TextureSlot& t : textures) out.push_back(t.Name);
    return out;
}

Vec2 Material::GetTextureOffset(std::string_view name) const {
    const TextureSlot* t = Find(name);
    return t ? t->Offset : Vec2{0, 0};
}

void Material::SetTextureOffset(std::string_view name, Vec2 offset) {
    if (TextureSlot* t = Find(name)) t->Offset = offset;
}

Material& MeshRenderer::GetMaterial() {
    // The copy is taken once. From then on DrawnMaterial prefers it, so later changes to
    // SharedMaterial no longer show on this renderer.
    if (!ownMaterial) ownMaterial = SharedMaterial ? std::make_shared<Material>(*SharedMaterial) : std::make_shared<Material>();
    return *ownMaterial;
}

void MeshRenderer::Draw(const DrawContext& context) const {
    if (!Mesh || Mesh->Empty()) return;
    const Material* material = DrawnMaterial();
    const Color tint = material ? material->GetColor("_Color") : Color::White();
    // The first slot is used whatever its name.
    const Material::TextureSlot* main = material && !material->Textures().empty() ? &material->Textures().front() : nullptr;

    // Vertices keep their order and count, so the mesh's own indices also fit the screen buffer.
    screen.vertices.resize(Mesh->vertices.size());
    // Starts inverted so that the first vertex sets both corners.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    bool inside = true;
    for (size_t i = 0; i < Mesh->vertices.size(); ++i) {
        const gfx::Vertex& v = Mesh->vertices[i];
        gfx::Vertex& s = screen.vertices[i];
        s.position = context.toScreen.Apply(v.position);
        s.color = {v.color.r * tint.r, v.color.g * tint.g, v.color.b * tint.b, v.color.a * tint.a * context.alpha};
        // Scale applies before offset: u = 1 with scale 1 and offset 0.25 gives 1.25, which lies
        // outside and needs repeating.
        s.uv = main ? Vec2{v.uv.x * main->Scale.x + main->Offset.x, v.uv.y * main->Scale.y + main->Offset.y} : v.uv;
        inside = inside && s.uv.x >= 0 && s.uv.x <= 1 && s.uv.y >= 0 && s.uv.y <= 1;
        lo = {std::min(lo.x, s.position.x), std::min(lo.y, s.position.y)};
        hi = {std::max(hi.x, s.position.x), std::max(hi.y, s.position.y)};
    }
    std::shared_ptr<gfx::Texture> texture;
    // At least one pixel each way, so a mesh seen edge-on never asks for a zero size.
    if (main && !main->Path.empty()) texture = context.textures.Get(main->Path, {std::max(1.0f, hi.x - lo.x), std::max(1.0f, hi.y - lo.y)});
    // Without a texture the uvs do not matter, and inside 0..1 nothing repeats, so the cut is
    // skipped.
    if (!texture || inside) {
        context.renderer.DrawTriangles(screen.vertices, Mesh->indices, texture.get());
        return;
    }
    // Clearing drops the last draw's triangles but keeps the capacity.
    cut.vertices.clear();
    cut.indices.clear();
    // When RepeatMesh returns false, the uncut triangles are drawn with their uvs as they are.
    if (gfx::RepeatMesh(screen.vertices, Mesh->indices, cut)) context.renderer.DrawMesh(cut, texture.get());
    else context.renderer.DrawTriangles(screen.vertices, Mesh->indices, texture.get());
}

void MeshRenderer::ListFields(FieldVisitor& f) {
    f.Value("vertices", Mesh ? int64_t(Mesh->vertices.size()) : int64_t(0));
    f.Value("SortingOrder", SortingOrder);
    f.Value("ownMaterial", ownMaterial != nullptr);
    // Lists the material actually drawn with, own or shared; without one these fields are left
    // out.
    if (const Material* m = DrawnMaterial()) {
        f.Value("_Color", m->GetColor("_Color"));
        if (!m->Textures().empty()) {
            f.Value("texture", m->Textures().front().Path);
            f.Value("textureOffset", m->Textures().front().Offset);
        }
    }
}

}  // namespace engine
