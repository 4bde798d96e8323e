// ServiceSettings: how the local stand-ins of the outside services behave,
// read from <data dir>/services.json over the defaults shipped in
// content/services.json (docs/services.md is the schema).
//
// The file holds the SDK keys and ad unit texts the screen layout hands to
// the game's controllers; they are secrets of a kind, so no message of this
// reader (or of the stand-ins) ever quotes a value, only the member's name.
// A member that is missing takes the shipped default; one of the wrong type
// or out of range is reported, naming the file and the member, and takes the
// default too. A file that is not JSON is reported and left alone.
//
//   auto settings = engine::sdk::LoadServiceSettings(dataDir);
//   engine::sdk::ConfigureServices(settings, dataDir);   // resets every stand-in
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace engine::sdk {

// One ad format of one network.
struct FormatSettings {
    double fill = 1;            // chance (0..1) that a load gets an ad; otherwise it fails with "No fill"
    double latency = 1;         // seconds from a load to its answer
    std::string loadError;      // when set, loads fail with this message ...
    int loadErrorCount = -1;    // ... the first N of them (-1: every one)
    bool displayFailure = false;  // a show fails to display
    bool noCallback = false;    // a load never answers
    double revenue = 0.001;     // US dollars per impression
    double closeAfter = 5;      // full-screen: seconds before the close control shows
    double duration = 10;       // rewarded: the video's length; the reward comes at its end
    std::string network = "TestNetwork";  // the network the mediation reports as the ad's source
};

struct MediationSettings {
    std::string sdkKey;
    double initLatency = 0.5;
    std::string country = "US";
    std::string geography = "other";   // "gdpr", "other" or "undetermined"
    bool consent = true;               // the user's answer to the consent flow
    std::map<std::string, std::string> adUnits;      // by format name
    std::map<std::string, FormatSettings> formats;   // interstitial, rewarded, banner, mrec, appOpen
};

struct DirectSettings {
    std::string appId;
    double initLatency = 0.3;
    bool consentFormRequired = false;
    std::map<std::string, std::string> adUnits;      // appOpen, collapsibleBanner, interstitial, native
    std::map<std::string, FormatSettings> formats;   // appOpen, interstitial, banner, native
    std::vector<std::pair<int, int>> nativePictures{{1200, 628}};  // pixel sizes of each native ad's pictures
};

struct AnalyticsSettings {
    std::string dependency = "Available";  // the dependency check's answer, by status name
    double dependencyLatency = 0.2;
    // "success", "failure" (error), "throttled", "invalid", "pending", "cancelled", "faulted", "none" (never ends)
    std::string fetchOutcome = "success";
    double fetchLatency = 1;
    double throttleSeconds = 3600;
    std::map<std::string, long long> remote;  // values the service holds
};

struct AttributionSettings {
    std::string devKey;
    std::string appId;
};

struct ServiceSettings {
    MediationSettings mediation;
    DirectSettings direct;
    AnalyticsSettings analytics;
    AttributionSettings attribution;
};

// The shipped defaults (content/services.json), then <dataDir>/services.json over them; problems logged.
ServiceSettings LoadServiceSettings(const std::optional<std::string>& dataDir);
// Reads one document over `base`; problems are logged naming `fileName`. Exposed for tests.
ServiceSettings ReadServiceSettings(const std::string& text, const std::string& fileName, const ServiceSettings& base);

// The settings in force, and where the event sinks write (none: nowhere).
const ServiceSettings& CurrentServiceSettings();
// Installs settings and resets every stand-in (nothing loaded, nothing on screen, counters at 0).
// Events go to <dataDir>/analytics.jsonl and <dataDir>/attribution.jsonl.
void ConfigureServices(const ServiceSettings& settings, const std::optional<std::string>& dataDir);

}  // namespace engine::sdk
