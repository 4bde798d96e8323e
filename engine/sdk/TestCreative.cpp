#include "engine/sdk/TestCreative.h"

#include <cmath>

#include "engine/core/Engine.h"
#include "engine/sdk/StandInHost.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/UIRect.h"

namespace engine::sdk {
namespace {
constexpr Color kPage{0.08f, 0.09f, 0.13f, 1};
constexpr Color kBadge{1.0f, 0.80f, 0.10f, 1};
constexpr Color kInk{0.10f, 0.10f, 0.12f, 1};

Object& Piece(Engine& e, const std::string& name, Object* parent, Vec2 at, Vec2 size) {
    Object& o = e.CreateObject(name, parent);
    o.AddComponent<UIRect>().SizeDelta = size;
    o.SetLocalPosition({at.x, at.y, 0});
    return o;
}

// Anchors on opposite corners with a zero SizeDelta make the piece follow its parent's size.
Object& Stretched(Engine& e, const std::string& name, Object* parent) {
    Object& o = e.CreateObject(name, parent);
    auto& r = o.AddComponent<UIRect>();
    r.AnchorMin = {0, 0};
    r.AnchorMax = {1, 1};
    r.SizeDelta = {0, 0};
    return o;
}

Label& Words(Object& o, const std::string& text, float size, Color color) {
    auto& l = o.AddComponent<Label>();
    l.Text = text;
    l.FontSize = size;
    l.Color = color;
    l.Alignment = TextAlignment::MiddleCenter;
    return l;
}

Image& Flat(Object& o, Color color, bool takesInput = true) {
    auto& i = o.AddComponent<Image>();
    i.Color = color;
    i.RaycastTarget = takesInput;
    return i;
}
}  // namespace

bool TestCreative::CloseShown() const { return close && close->ActiveSelf(); }

double TestCreative::CloseIn() const { return std::max(0.0, shownAt + closeAfter - Now()); }

// Runs once; later calls return at once. The sound flag is cleared here so that OnDestroyed does
// not release the same hold again. Closing a rewarded ad early runs onClose without onReward.
void TestCreative::Close() {
    if (closed) return;
    closed = true;
    if (holdsSound) HoldGameSound(false);
    holdsSound = false;
    GetEngine().Destroy(GetObject());
    if (auto done = std::move(onClose)) done();
}

void TestCreative::OnFrame() {
    const double t = Now() - shownAt;
    if (close && !close->ActiveSelf() && t >= closeAfter) close->SetActive(true);
    if (rewardAfter < 0) return;
    if (!rewardGranted && t >= rewardAfter) {
        // Set before the callback, so the reward goes out only once.
        rewardGranted = true;
        if (countdown) countdown->Text = "Reward granted";
        if (onReward) onReward();
    } else if (!rewardGranted && countdown) {
        // Rounded up: at 3.2 s of 10 it reads 7 s, and it never shows 0 before the grant.
        countdown->Text = "Reward in " + std::to_string(int(std::ceil(rewardAfter - t))) + " s";
    }
}

// Covers a page destroyed without Close, as through Remove; onClose does not run then.
void TestCreative::OnDestroyed() {
    if (holdsSound) HoldGameSound(false);
    holdsSound = false;
}

void TestCreative::ListFields(FieldVisitor& f) {
    f.Value("shownAt", shownAt);
    f.Value("closeAfter", closeAfter);
    f.Value("rewardAfter", rewardAfter);
    f.Value("rewardGranted", rewardGranted);
    f.Value("closeShown", CloseShown());
    f.Ref("close", close);
    f.Ref("countdown", countdown);
}

// Without a host nothing is built and none of the callbacks run.
TestCreative* ShowFullScreen(FullScreenLook look) {
    StandInHost* host = StandInHost::Ensure();
    if (!host) return nullptr;
    Engine& e = host->GetEngine();
    Object& page = Stretched(e, look.name, &host->GetObject());
    Flat(page, kPage);  // takes every touch: nothing of the game beneath is reachable
    Object& body = Piece(e, "Body", &page, {0, 80}, {860, 1100});
    Flat(body, {0.20f, 0.24f, 0.36f, 1});
    if (look.onClick) body.AddComponent<AdControl>().onClick = look.onClick;
    // Takes no input, so this image does not block presses meant for the body.
    Flat(Piece(e, "Badge", &body, {0, 380}, {520, 170}), kBadge, false);
    Words(Piece(e, "Title", &body, {0, 380}, {520, 170}), "<b>Test ad</b>", 96, kInk);
    Words(Piece(e, "Format", &body, {0, 120}, {800, 120}), look.format, 64, Color::White());
    Words(Piece(e, "Network", &body, {0, 0}, {800, 90}), look.network, 44, {0.8f, 0.85f, 1, 1});
    Words(Piece(e, "Note", &body, {0, -300}, {800, 200}), "This is a local test creative.\nNo real ad is shown.", 40,
          {0.8f, 0.85f, 1, 1});
    auto& creative = page.AddComponent<TestCreative>();
    creative.shownAt = Now();
    // A rewarded look ignores its own closeAfter: with rewardAfter 10 and closeAfter 5 the control
    // still shows at once.
    creative.closeAfter = look.rewardAfter >= 0 ? 0 : look.closeAfter;
    creative.rewardAfter = look.rewardAfter;
    creative.onClose = std::move(look.onClose);
    creative.onReward = std::move(look.onReward);
    creative.holdsSound = true;
    HoldGameSound(true);
    if (look.rewardAfter >= 0)
        creative.countdown = &Words(Piece(e, "Countdown", &page, {0, -580}, {900, 110}),
                                    "Reward in " + std::to_string(int(std::ceil(look.rewardAfter))) + " s", 60, kBadge);
    // Clear of a banner at the bottom (50 points of 2.25 units), which may be drawn over the page.
    Object& close = Piece(e, "Close", &page, {0, -720}, {420, 140});
    Flat(close, Color::White());
    Words(Piece(e, "Text", &close, {0, 0}, {420, 140}), "<b>Close</b>", 60, kInk);
    // The handler keeps a Ref and tests it before use, not a bare pointer to the creative.
    Ref<TestCreative> self = &creative;
    close.AddComponent<AdControl>().onClick = [self] {
        if (self) self->Close();
    };
    // A positive delay starts the control hidden; OnFrame turns it on.
    close.SetActive(creative.closeAfter <= 0);
    creative.close = &close;
    return &creative;
}

Object* ShowStrip(const std::string& name, Vec2 size, const std::string& text, std::function<void()> onClick) {
    StandInHost* host = StandInHost::Ensure();
    if (!host) return nullptr;
    Engine& e = host->GetEngine();
    Object& strip = e.CreateObject(name, &host->GetObject());
    auto& r = strip.AddComponent<UIRect>();
    // Anchor and pivot both at the bottom centre, so a taller strip grows upwards from the
    // screen's edge.
    r.AnchorMin = r.AnchorMax = {0.5f, 0};
    r.Pivot = {0.5f, 0};
    r.SizeDelta = size;
    Flat(strip, Color::White());
    if (onClick) strip.AddComponent<AdControl>().onClick = std::move(onClick);
    // Offsets run from the strip's middle. At height 100 the badge is 42 high and spans 2 to 44,
    // and the text spans -44 to 2, leaving 6 units free at top and bottom.
    const float badgeH = std::min(size.y * 0.42f, 90.0f);
    Flat(Piece(e, "Badge", &strip, {0, size.y / 2 - badgeH / 2 - 6}, {badgeH * 3.2f, badgeH}), kBadge, false);
    Words(Piece(e, "Title", &strip, {0, size.y / 2 - badgeH / 2 - 6}, {badgeH * 3.2f, badgeH}), "<b>Test ad</b>",
          badgeH * 0.6f, kInk);
    Words(Piece(e, "Text", &strip, {0, -badgeH / 2}, {size.x - 20, size.y - badgeH - 12}), text, std::min(40.0f, size.y * 0.3f),
          kInk);
    return &strip;
}

// Resets the reference too, so a second call does nothing.
void Remove(Ref<Object>& creative) {
    if (Object* o = creative.Get()) o->GetEngine().Destroy(*o);
    creative.Reset();
}

}  // namespace engine::sdk
