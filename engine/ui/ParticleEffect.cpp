/*
 * Keeps a pool of short-lived quads in the object's own units, moves them over time and draws
 * them. Play restarts the run and emits a burst; each frame Advance moves and expires the
 * particles, then emits by rate and restarts or ends the run, while Draw only reads the result.
 * When a run ends by itself, the particles already out live on until their age reaches their life.
 */
#include "engine/ui/ParticleEffect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Engine.h"
#include "engine/core/Random.h"
#include "engine/gfx/Renderer.h"
#include "engine/gfx/TextureCache.h"

namespace engine {
namespace {
// Gives range.x, without using up a random number, when the range is empty or reversed.
float Between(Vec2 range) { return range.x < range.y ? Rand().Range(range.x, range.y) : range.x; }
}  // namespace

void ParticleEffect::Play() {
    emitting = true;
    time = 0;
    owed = 0;
    Emit(Burst);
}

void ParticleEffect::Stop() {
    emitting = false;
    particles.clear();
}

void ParticleEffect::Emit(int count) {
    const int room = std::max(0, MaxParticles - int(particles.size()));
    // A full pool drops the excess: with 950 out and a limit of 1000, a burst of 80 adds 50. The
    // inner max keeps room from going negative when MaxParticles is lowered below the number
    // already out.
    count = std::clamp(count, 0, room);
    for (int i = 0; i < count; ++i) {
        Particle p;
        p.position = {(Rand().Value() - 0.5f) * EmitArea.x, (Rand().Value() - 0.5f) * EmitArea.y};
        const float angle = Rand().Range(-Spread, Spread) * kDegToRad;
        const float speed = Between(Speed);
        // Angle 0 points straight up, hence sine for x and cosine for y.
        p.velocity = {std::sin(angle) * speed, std::cos(angle) * speed};
        p.rotation = Rand().Range(0.0f, 360.0f);
        p.spin = Between(Spin);
        p.size = Between(ParticleSize);
        // Draw divides by the life, so it must stay above zero.
        p.life = std::max(0.01f, Between(Lifetime));
        p.color = Colors.empty() ? Color::White() : Colors[size_t(Rand().Below(uint32_t(Colors.size())))];
        particles.push_back(p);
    }
}

void ParticleEffect::Advance(float dt) {
    if (!(dt > 0)) return;
    // Drag 1.2 with dt 0.1 keeps 0.88 of the velocity; the floor at zero stops a long step from
    // reversing the motion.
    const float keep = std::max(0.0f, 1 - Drag * dt);
    for (Particle& p : particles) {
        p.age += dt;
        p.velocity.y -= Gravity * dt;
        p.velocity = p.velocity * keep;
        p.position = p.position + p.velocity * dt;
        p.rotation += p.spin * dt;
    }
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.life; });
    if (!emitting) return;
    time += dt;
    if (Rate > 0) {
        // Rate 30 with dt 0.05 owes 1.5: one particle goes out now and 0.5 waits for the next
        // step.
        owed += Rate * dt;
        const int n = int(owed);
        owed -= float(n);
        Emit(n);
    }
    if (time >= Duration) {
        if (Loop && Duration > 0) {
            // The remainder carries over, so loops keep their rhythm: 2.1 in a run of 2 restarts
            // at 0.1.
            time = std::fmod(time, Duration);
            Emit(Burst);
        } else {
            emitting = false;
        }
    }
}

void ParticleEffect::OnFrame() { Advance(float(GetEngine().GetClock().Delta())); }

void ParticleEffect::Draw(const DrawContext& context) const {
    if (particles.empty()) return;
    const Affine2& m = context.toScreen;
    std::shared_ptr<gfx::Texture> texture;
    for (const Particle& p : particles) {
        // Fade out over the last fifth of the life.
        const float fade = std::clamp((p.life - p.age) / (0.2f * p.life), 0.0f, 1.0f);
        Color c = p.color;
        c.a *= fade * context.alpha;
        if (!(c.a > 0)) continue;
        const Affine2 local = m * Affine2::FromParts(p.position, p.rotation, {1, 1});
        const Rect r{-p.size / 2, -p.size * 0.3f, p.size, p.size * 0.6f};
        const gfx::Quad q = ScreenQuad(local, r);
        // Fetched only once a visible particle needs it, at that quad's on-screen size; later
        // quads share the texture.
        if (!Sprite.empty() && !texture) texture = context.textures.Get(Sprite, {(q[1] - q[0]).Length(), (q[3] - q[0]).Length()});
        context.renderer.DrawQuad(texture.get(), q, gfx::UvCorners(), c);
    }
}

void ParticleEffect::ListFields(FieldVisitor& f) {
    f.Value("Duration", Duration);
    f.Value("Loop", Loop);
    f.Value("Burst", Burst);
    f.Value("Rate", Rate);
    f.Value("Playing", IsPlaying());
    f.Value("Particles", particles.size());
}

}  // namespace engine
