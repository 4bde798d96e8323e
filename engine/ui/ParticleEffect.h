// ParticleEffect: a burst of small coloured quads thrown up, falling and
// spinning (the confetti of a win or a purchase). Positions are in the
// object's own units: canvas units inside a canvas (the defaults suit those),
// world units outside one (set speeds, sizes and gravity to match).
// Play starts the main duration: Burst particles at once, then Rate per second
// while it runs; with Loop the duration starts over (and bursts again) until
// Stop. Stop ends emission and clears the particles. Random choices come from
// engine::Rand(), so a seeded run throws the same confetti. Scaled time.
//
//   auto& confetti = obj.AddComponent<engine::ParticleEffect>();
//   confetti.Burst = 120;
//   confetti.EmitArea = {800, 0};
//   confetti.Play();
//   if (!confetti.IsPlaying()) ...
#pragma once
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/ui/Drawable.h"

namespace engine {

class ParticleEffect : public Component, public Drawable {
    QUIV_COMPONENT(ParticleEffect)
public:
    float Duration = 2;                    // the main duration, seconds
    bool Loop = false;
    bool PlayOnEnable = false;
    int Burst = 80;                        // particles at the start of each run
    float Rate = 0;                        // particles per second while running
    int MaxParticles = 1000;
    Vec2 EmitArea{0, 0};                   // spawn box centred on the object
    Vec2 Lifetime{1.5f, 2.5f};             // seconds, min..max
    Vec2 Speed{600, 1400};                 // units per second, min..max
    float Spread = 50;                     // degrees either side of straight up
    float Gravity = 1800;                  // units per second², downwards
    float Drag = 1.2f;                     // share of the velocity lost per second
    Vec2 ParticleSize{18, 34};             // min..max; quads are 60 % as tall as wide
    Vec2 Spin{-540, 540};                  // degrees per second, min..max
    std::vector<Color> Colors{{1, 0.3f, 0.35f, 1}, {1, 0.8f, 0.2f, 1}, {0.3f, 0.8f, 1, 1}, {0.5f, 1, 0.4f, 1}, {0.9f, 0.4f, 1, 1}};
    std::string Sprite;                    // none: flat quads

    struct Particle {
        Vec2 position, velocity;
        float rotation = 0, spin = 0, size = 0, age = 0, life = 1;
        Color color;
    };

    void Play();                           // from the start (particles already out stay)
    void Stop();
    bool IsPlaying() const { return emitting || !particles.empty(); }
    bool IsEmitting() const { return emitting; }
    float Time() const { return time; }    // into the current run
    const std::vector<Particle>& Particles() const { return particles; }
    // Advances by dt seconds (what every frame does with the scaled delta).
    void Advance(float dt);

    void Draw(const DrawContext& context) const override;
    void ListFields(FieldVisitor& f) override;

protected:
    void OnEnabled() override { if (PlayOnEnable) Play(); }
    void OnFrame() override;

private:
    void Emit(int count);

    std::vector<Particle> particles;
    bool emitting = false;
    float time = 0;
    float owed = 0;  // fraction of a particle carried to the next frame
};

}  // namespace engine
