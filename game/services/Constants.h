// Constants: fixed texts and names of the game: package name (the prefix of
// the saved-game keys), store placeholders, sharing and rating texts, object
// tags and layers, and the float tolerance of the geometry helpers.
#pragma once
#include <array>
#include <string>

namespace game {

struct Constants {
    static std::string AppName() { return ""; }
    static std::string PackageName() { return "com.quiv.game"; }
    static std::string FacebookPageURL() { return ""; }
    static std::string AppURL() { return "PC Build"; }
    static std::string StoreURL() { return "PC Build"; }
    static std::string SharingContent() {
        return "I got [score] score in this awesome " + AppName() + " game! Who can beat me?";
    }
    // A new array on every read, so a caller may change its copy freely.
    static std::array<std::string, 4> RateUsContent() {
        return {"Give us your valuable feedback to improve the game?",
                "Like " + AppName() + "? \nRate it please!",
                "Your precious rating is important to " + AppName() + ". \nRate now?",
                "Enjoying the game? \nTell others how cool you play it!"};
    }
    static constexpr float EPSILON = 0.00001f;

    struct Tag {
        static constexpr const char* MainCharacter = "MainCharacter";
        static constexpr const char* BadGuy = "BadGuy";
        static constexpr const char* Trap = "Trap";
        static constexpr const char* Obstacle = "Obstacle";
        static constexpr const char* Loot = "Loot";
        static constexpr const char* GrabItem = "GrabItem";
    };
    struct Layer {
        static constexpr const char* Obstacle = "Obstacle";
        static constexpr const char* DisabledGround = "DisabledGround";
        static constexpr const char* PathPoint = "PathPoint";
    };
};

}  // namespace game
