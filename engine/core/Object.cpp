/*
 * Keeps an object's place in the tree, its active state and its transform. Positions are stored
 * relative to the parent, and world values are worked out by walking up the parents on every call,
 * so moving a parent needs no update below it. The active state is instead cached per object and
 * pushed down the tree whenever an own flag or a parent changes. Sibling order lives in lists
 * obtained from the engine.
 */
#include "engine/core/Object.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"

namespace engine {

Object::Object(Engine& e, std::string n) : engine(&e), name(std::move(n)) {}
Object::~Object() = default;

bool Object::IsPendingDestroy(const Component& c) { return c.pendingDestroy; }

void Object::Attach(std::unique_ptr<Component> component) {
    component->object = this;
    Component& c = *component;
    components.push_back(std::move(component));
    engine->ComponentAttached(c);
}

void Object::SetActive(bool value) {
    if (activeSelf == value) return;
    activeSelf = value;
    // While building, only the own flag is recorded and no hooks run.
    if (building) return;
    RefreshHierarchyActive(parent ? parent->activeInHierarchy : true);
}

void Object::RefreshHierarchyActive(bool parentActive) {
    const bool now = activeSelf && parentActive && !building;
    // Children depend only on this result, so an unchanged one ends the walk here.
    if (now == activeInHierarchy) return;
    // Stored before the hooks run, so they see the new state.
    activeInHierarchy = now;
    engine->RunEnabledChanges(*this, now);
    // Hooks may have changed the children; walk a snapshot of live ones.
    std::vector<Ref<Object>> kids(children.View().begin(), children.View().end());
    // A hook may have destroyed or moved a child, or toggled this object again; hence the parent
    // check and the use of the current activeInHierarchy instead of now.
    for (auto& k : kids)
        if (Object* child = k.Get(); child && child->parent == this) child->RefreshHierarchyActive(activeInHierarchy);
}

void Object::SetParent(Object* newParent, bool keepWorld) {
    if (newParent == parent) return;
    if (newParent && (newParent == this || newParent->IsChildOf(*this))) return;  // no cycles
    // Read before the move, while the old parent still defines it. Only position is kept; rotation
    // and scale stay relative to the new parent.
    const Vec3 world = WorldPosition();
    engine->AttachNew(engine->SiblingsOf(*this).Take(*this), newParent);
    if (keepWorld) SetWorldPosition(world);
    RefreshHierarchyActive(parent ? parent->activeInHierarchy : true);
}

int Object::SiblingIndex() const {
    const OwnedList<Object>& list = engine->SiblingsOf(*this);
    const size_t at = list.IndexOf(*this);
    // IndexOf gives the list's size when the object is absent, which is reported as 0.
    return at == list.Size() ? 0 : int(at);
}

void Object::SetSiblingIndex(int index) { engine->SiblingsOf(*this).MoveTo(*this, size_t(std::max(index, 0))); }

bool Object::IsChildOf(const Object& ancestor) const {
    for (const Object* o = parent; o; o = o->parent)
        if (o == &ancestor) return true;
    return false;
}

// Follows child names from this object: an empty path gives the object itself, and the first live
// child wins among equal names.
Object* Object::Find(std::string_view path) const {
    const Object* at = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view step = path.substr(0, slash);
        const Object* next = nullptr;
        for (Object* c : at->children.View())
            if (c->name == step && !c->pendingDestroy) { next = c; break; }
        if (!next) return nullptr;
        at = next;
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return const_cast<Object*>(at);
}

std::string Object::Path() const {
    return parent ? parent->Path() + "/" + name : name;
}

namespace {
struct Affine {  // 2D: x' = a x + b y + tx, y' = c x + d y + ty
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // The local transform applies first: scale 2 and tx 10 over a local tx of 3 gives 2 * 3 + 10 =
    // 16.
    Affine Then(const Affine& local) const {  // this * local
        return {a * local.a + b * local.c, a * local.b + b * local.d, c * local.a + d * local.c,
                c * local.b + d * local.d, a * local.tx + b * local.ty + tx, c * local.tx + d * local.ty + ty};
    }
    Affine Inverse() const {
        const float det = a * d - b * c;
        // A parent scaled to zero has no inverse; the identity is used, so SetWorldPosition then
        // stores x and y unconverted.
        if (std::fabs(det) < 1e-12f) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // Undoes the example in Then: scale 0.5 and tx -5 take 16 back to 3.
        return {ia, ib, ic, id, -(ia * tx + ib * ty), -(ic * tx + id * ty)};
    }
};
Affine LocalAffine(const Transform& t) {
    const float r = t.localEuler.z * kDegToRad, cs = std::cos(r), sn = std::sin(r);
    return {cs * t.localScale.x, -sn * t.localScale.y, sn * t.localScale.x, cs * t.localScale.y,
            t.localPosition.x, t.localPosition.y};
}
Affine WorldAffine(const Object* o) {
    return o ? WorldAffine(o->Parent()).Then(LocalAffine(o->GetTransform())) : Affine{};
}
// Depth only adds up; parents' scale and rotation do not touch it.
float WorldZ(const Object* o) { return o ? WorldZ(o->Parent()) + o->GetTransform().localPosition.z : 0; }
}  // namespace

Vec3 Object::WorldPosition() const {
    // The parent's matrix is used because an object's own rotation and scale do not move its
    // origin.
    const Vec2 p = WorldAffine(parent).Apply(transform.localPosition.xy());
    return {p.x, p.y, WorldZ(this)};
}

void Object::SetWorldPosition(Vec3 p) {
    const Vec2 local = WorldAffine(parent).Inverse().Apply(p.xy());
    transform.localPosition = {local.x, local.y, p.z - WorldZ(parent)};
}

Vec3 Object::WorldScale() const {
    Vec3 s = transform.localScale;
    // Multiplies scales axis by axis and ignores rotation.
    for (const Object* o = parent; o; o = o->parent)
        s = {s.x * o->transform.localScale.x, s.y * o->transform.localScale.y, s.z * o->transform.localScale.z};
    return s;
}

Vec3 Object::LocalToWorld(Vec3 local) const {
    const Vec2 p = WorldAffine(this).Apply(local.xy());
    return {p.x, p.y, WorldZ(this) + local.z};
}

}  // namespace engine
