// DataController: the saved game. Owns the progress record Data and the
// statistics record Stats, loads them and the settings and login-day counters
// from the preference store at creation, and saves a record when asked.
// Nothing is saved automatically.
//
//   auto* data = game::DataController::Instance();
//   data->Data.Coin += 10;
//   data->SaveData();
#pragma once
#include <string>

#include "engine/core/Engine.h"
#include "game/services/GameData.h"
#include "game/services/Singleton.h"

namespace game {

class DataController : public Singleton<DataController> {
    QUIV_COMPONENT(DataController)
public:
    // Preference keys.
    static constexpr const char* kResetMarker = "Data163920210421";

    GameData Data;
    GameStats Stats;
    int RateCancel = 0;
    std::string LastLogin;  // the previous login day's date text, as stored when this run started

    void LoadData();
    void SaveData();
    void SaveStats();

    void ListFields(engine::FieldVisitor& f) override;

protected:
    void OnCreated() override;

private:
    std::string dataName;
    std::string statsName;
};

}  // namespace game
