#include "app/Drawing.h"

#include "engine/gfx/Font.h"

namespace app {

struct Drawing::Scene {};

Drawing::Drawing(Runtime& r, engine::gfx::Renderer& target) : runtime(r), renderer(target) {
    const auto& font = runtime.GetOptions().font;
    renderer.SetFont(std::make_shared<engine::gfx::Font>(font ? *font : std::string()));
}

Drawing::~Drawing() = default;

void Drawing::Draw() {
    renderer.Clear({0.08f, 0.07f, 0.12f, 1});
}

void Drawing::AddCommands(Automation& automation) {
    automation.Register("screenshot", [this](const Automation::Args& args, nlohmann::ordered_json& a) -> std::string {
        if (args.rest.empty()) return "screenshot wants a file name, like \"screenshot stage.png\"";
        Draw();
        if (!renderer.SavePng(args.rest)) return "cannot write " + args.rest;
        const auto size = renderer.OutputSize();
        a["width"] = size.width;
        a["height"] = size.height;
        return {};
    });
}

}  // namespace app
