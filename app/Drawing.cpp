/*
 * Ties a renderer to the run's UI for the lifetime of one Drawing: the constructor sets the font
 * and attaches the renderer, the destructor detaches it, and the screenshot command saves through
 * that link.
 */
#include "app/Drawing.h"

#include "engine/gfx/Font.h"

namespace app {

Drawing::Drawing(Runtime& r, engine::gfx::Renderer& target, bool everyFrame) : runtime(r), renderer(target) {
    const auto& font = runtime.GetOptions().font;
    renderer.SetFont(std::make_shared<engine::gfx::Font>(font ? *font : std::string()));
    runtime.Ui().AttachRenderer(renderer, everyFrame);
}

Drawing::~Drawing() { runtime.Ui().DetachRenderer(); }

void Drawing::AddCommands(Automation& automation) {
    // The handler holds this, so the Drawing must outlive the last command that is executed.
    automation.Register("screenshot", [this](const Automation::Args& args, nlohmann::ordered_json& a) -> std::string {
        if (args.rest.empty()) return "screenshot wants a file name, like \"screenshot stage.png\"";
        if (!runtime.Ui().Screenshot(args.rest)) return "cannot write " + args.rest;
        const auto size = renderer.OutputSize();
        a["width"] = size.width;
        a["height"] = size.height;
        return {};
    });
}

}  // namespace app
