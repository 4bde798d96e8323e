// FacingCamera: keeps its object turned toward the camera rig every frame,
// its forward axis (+z) pointing at the rig's position (a billboard). The
// turn is kept in the object's x and y angles; the 2D drawing uses only z,
// so a flat sprite stays as it is drawn.
#pragma once
#include "engine/core/Engine.h"

namespace game {

class FacingCamera : public engine::Component {
    QUIV_COMPONENT(FacingCamera)
public:
    // Turns the object now (what every frame does).
    void Face();

protected:
    void OnFrame() override { Face(); }
};

}  // namespace game
