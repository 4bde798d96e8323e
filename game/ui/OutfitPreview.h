// OutfitPreview: the shop's character preview. A performer skeleton (a UI
// skeleton graphic on the same object) that wears the equipped outfit and
// headset (the graphic's starting animation plays); it follows the saved choice on the frame
// it changes, whoever changed it.
#pragma once
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/ui/SkeletonPlayer.h"

namespace game {

class OutfitPreview : public engine::Component {
    QUIV_COMPONENT(OutfitPreview)
public:
    engine::Ref<engine::SkeletonGraphic> graphic;
    std::string Skin;                 // the skin under the outfit; empty: the skeleton's default

    const std::vector<std::string>& Wearing() const { return wearing; }
    void Apply();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnEnabled() override { Apply(); }
    void OnFrame() override;

private:
    std::vector<std::string> wearing;
    bool applied = false;
};

}  // namespace game
