// CardGrid: lays out the live children of its object as cards in rows of
// `Columns`, from the top down, each card's top edge `CellSize.y` below the
// last (children anchored and pivoted at their top centre, so their local
// position is measured from the grid's top edge, as the scroll snap helper
// expects), and sizes the grid's own rectangle to hold them all.
//
//   auto& grid = content.AddComponent<game::CardGrid>();
//   grid.Columns = 1; grid.CellSize = {900, 320};
#pragma once
#include "engine/core/Engine.h"

namespace game {

class CardGrid : public engine::Component {
    QUIV_COMPONENT(CardGrid)
public:
    int Columns = 1;
    engine::Vec2 CellSize{300, 300};
    float Padding = 20;     // above the first row and below the last
    bool Horizontal = false;  // true: one row, cards from the left

    void Arrange();
    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override { Arrange(); }
    void OnLateFrame() override { Arrange(); }
};

}  // namespace game
