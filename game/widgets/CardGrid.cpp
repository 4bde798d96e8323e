/*
 * Places the active children in one row or in rows of columns, then sizes its own rectangle to fit
 * them.
 */
#include "game/widgets/CardGrid.h"

#include <algorithm>

#include "engine/ui/UIRect.h"

namespace game {

void CardGrid::Arrange() {
    // At least 1, because it is a divisor below.
    const int columns = std::max(1, Columns);
    int k = 0;
    for (engine::Object* child : GetObject().Children()) {
        // Skipped children do not advance k, so they leave no gap.
        if (!child->ActiveSelf() || child->IsPendingDestroy()) continue;
        auto& r = engine::EnsureRect(*child);
        if (Horizontal) {
            r.AnchorMin = r.AnchorMax = {0, 0.5f};
            r.Pivot = {0, 0.5f};
            child->SetLocalPosition({Padding + CellSize.x * float(k), 0, child->LocalPosition().z});
        } else {
            r.AnchorMin = r.AnchorMax = {0.5f, 1};
            r.Pivot = {0.5f, 1};
            const int row = k / columns, column = k % columns;
            // Centres the columns on the anchor: 3 columns 100 wide sit at -100, 0 and 100.
            const float x = CellSize.x * (float(column) - float(columns - 1) / 2);
            child->SetLocalPosition({x, -Padding - CellSize.y * float(row), child->LocalPosition().z});
        }
        ++k;
    }
    auto& own = engine::EnsureRect(GetObject());
    if (Horizontal) {
        own.SizeDelta.x = 2 * Padding + CellSize.x * float(k);
    } else {
        // Rounds up, so 7 cards in 3 columns take 3 rows; with no cards only the padding remains.
        const int rows = (k + columns - 1) / columns;
        own.SizeDelta.y = 2 * Padding + CellSize.y * float(rows);
    }
}

void CardGrid::ListFields(engine::FieldVisitor& f) {
    f.Value("Columns", Columns);
    f.Value("CellSize", CellSize);
    f.Value("Padding", Padding);
    f.Value("Horizontal", Horizontal);
}

}  // namespace game
