#include "engine/sdk/ServiceSettings.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include <sys/stat.h>  // stat, lstat: whether a settings file is there at all

#include "engine/core/AtomicFile.h"
#include "engine/core/JsonRecord.h"
#include "engine/core/JsonText.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Resources.h"
#include "engine/core/Services.h"
#include "engine/sdk/AdNetwork.h"
#include "engine/sdk/Analytics.h"
#include "engine/sdk/Attribution.h"
#include "engine/sdk/Haptics.h"
#include "engine/sdk/Mediation.h"
#include "engine/sdk/Social.h"
#include "engine/sdk/StandInHost.h"

namespace engine::sdk {
namespace {
using nlohmann::json;

// 1 MiB, or 1,048,576 bytes; the limit applies to the shipped file and the data folder's file
// alike.
constexpr size_t kMaxSettingsBytes = 1u << 20;

// Reads members of one object, reporting (never quoting) what it cannot use.
class Reader {
public:
    // Keeps references to the node and the file name, so both must outlive the Reader and its
    // children.
    Reader(const json& node, std::string where, const std::string& file) : node(node), where(std::move(where)), file(file) {}

    // Null means absent, which the readers below pass over silently; a member that is there with
    // the wrong type gets a warning.
    const json* Member(const char* name) const {
        if (!node.is_object()) return nullptr;
        auto it = node.find(name);
        return it == node.end() ? nullptr : &*it;
    }
    Reader Child(const char* name) const {
        const json* m = Member(name);
        if (m && !m->is_object()) Problem(name, "an object");
        // Static because the returned Reader refers to it after this call ends. Reading from it
        // finds no members, so a missing section needs no special case in the callers.
        static const json empty = json::object();
        return Reader(m && m->is_object() ? *m : empty, Path(name), file);
    }
    // As in the other readers, `out` is written only when the member is usable, so it must already
    // hold the fallback.
    void Text(const char* name, std::string& out) const {
        if (const json* m = Member(name)) {
            if (m->is_string()) out = m->get<std::string>();
            else Problem(name, "a text");
        }
    }
    void Flag(const char* name, bool& out) const {
        if (const json* m = Member(name)) {
            if (m->is_boolean()) out = m->get<bool>();
            else Problem(name, "true or false");
        }
    }
    void Number(const char* name, double& out, double lo, double hi) const {
        if (const json* m = Member(name)) {
            // NAN stands for a value that is no number: it fails the isfinite test and ends in the
            // same warning as one out of range. Both bounds are allowed values.
            const double v = m->is_number() ? m->get<double>() : NAN;
            if (std::isfinite(v) && v >= lo && v <= hi) out = v;
            else Problem(name, "a number from " + Show(lo) + " to " + Show(hi));
        }
    }
    void Whole(const char* name, int& out, int lo, int hi) const {
        if (const json* m = Member(name)) {
            // Compared as long long before the cast, so 4294967297 is refused instead of wrapping
            // to 1. A number written 3.0 is a float to the JSON library and is refused too.
            if (m->is_number_integer() && m->get<long long>() >= lo && m->get<long long>() <= hi) out = int(m->get<long long>());
            else Problem(name, "a whole number from " + std::to_string(lo) + " to " + std::to_string(hi));
        }
    }
    void Choice(const char* name, std::string& out, std::initializer_list<const char*> allowed) const {
        if (const json* m = Member(name)) {
            // The match is exact, including case: "GDPR" for the geography falls through to the
            // warning that lists "gdpr", "other" and "undetermined".
            if (m->is_string())
                for (const char* a : allowed)
                    if (m->get<std::string>() == a) {
                        out = a;
                        return;
                    }
            std::string list;
            for (const char* a : allowed) list += std::string(list.empty() ? "" : ", ") + "\"" + a + "\"";
            Problem(name, "one of " + list);
        }
    }
    // A map of texts; `known` names the keys that mean something.
    void Texts(const char* name, std::map<std::string, std::string>& out) const {
        const json* m = Member(name);
        if (!m) return;
        if (!m->is_object()) return Problem(name, "an object of texts");
        for (auto& [k, v] : m->items()) {
            // Entries merge into the map: keys from the base stay unless named again, and one bad
            // entry does not cost the others.
            if (v.is_string()) out[k] = v.get<std::string>();
            else Problem((std::string(name) + "." + k).c_str(), "a text");
        }
    }
    void Problem(const std::string& name, const std::string& wanted) const {
        // The default meant here is whatever the output held before, which for the data folder's
        // file can be the shipped file's value.
        Log::Warning(file + ": " + Path(name) + " should be " + wanted + "; using the default");
    }
    // The root has an empty path, so its members get no leading dot; deeper ones read like
    // mediation.consent.geography.
    std::string Path(const std::string& name) const { return where.empty() ? name : where + "." + name; }
    const json& Node() const { return node; }

private:
    static std::string Show(double v) {
        std::ostringstream s;
        // Stream formatting keeps the bounds short: 3600 prints as 3600, where std::to_string
        // would give 3600.000000.
        s << v;
        return s.str();
    }
    const json& node;
    std::string where;
    const std::string& file;
};

void ReadFormat(const Reader& r, FormatSettings& f) {
    r.Number("fill", f.fill, 0, 1);
    r.Number("latency", f.latency, 0, 3600);
    r.Text("loadError", f.loadError);
    // PlanLoad uses this only when loadError is set: -1 fails every load, while 2 fails loads one
    // and two and leaves the third to the fill rate.
    r.Whole("loadErrorCount", f.loadErrorCount, -1, 1000000);
    r.Flag("displayFailure", f.displayFailure);
    r.Flag("noCallback", f.noCallback);
    r.Number("revenue", f.revenue, 0, 1000);
    r.Number("closeAfter", f.closeAfter, 0, 600);
    r.Number("duration", f.duration, 0, 600);
    r.Text("network", f.network);
}

void ReadFormats(const Reader& parent, std::map<std::string, FormatSettings>& formats,
                 std::initializer_list<const char*> names) {
    const Reader r = parent.Child("formats");
    // Indexing creates the entry, so each listed format is in the map afterwards, even when the
    // file says nothing about it.
    for (const char* name : names) ReadFormat(r.Child(name), formats[name]);
    if (r.Node().is_object())
        for (const auto& item : r.Node().items()) {
            const std::string& k = item.key();  // a named variable: clang 14 lambdas cannot capture bindings
            // Compares text, not pointers. The names differ by parent: "native" is accepted under
            // direct but reported under mediation.
            if (std::find_if(names.begin(), names.end(), [&](const char* n) { return k == n; }) == names.end())
                Log::Warning(r.Path(k) + ": no such ad format; ignored");
        }
}

void ReportMissing(const json& doc, const std::string& file) {
    // Tests presence only; a section of the wrong type is reported by Child. The data folder's
    // file is checked too, so one that overrides a single section logs a warning for each of the
    // other three.
    for (const char* section : {"mediation", "direct", "analytics", "attribution"})
        if (!doc.contains(section))
            Log::Warning(file + ": no \"" + section + "\" section; using the shipped defaults for it");
}

ServiceSettings& Installed() {
    // Built at the first call, so it does not depend on the order in which static objects of
    // different files are initialized.
    static ServiceSettings settings;
    return settings;
}

// The whole file, or none: missing (`exists` false), or refused with the reason logged. A settings
// file is a few KB: a bigger one, a FIFO, a device or (in the data folder) a link is refused unread.
std::optional<std::string> ReadFile(const std::string& path, bool& exists, bool followLink, const char* instead) {
    struct stat info {};
    // With lstat a dangling link counts as existing and goes on to the read, which reports it;
    // with stat it counts as missing. Any other failure of the call also counts as missing.
    exists = (followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info)) == 0;
    if (!exists) return std::nullopt;
    std::string problem;
    auto text = AtomicFile::Read(path, problem, kMaxSettingsBytes, followLink);
    if (!text) Log::Error(path + ": cannot be read (" + problem + "); " + instead);
    return text;
}
}  // namespace

ServiceSettings ReadServiceSettings(const std::string& text, const std::string& fileName, const ServiceSettings& base) {
    ServiceSettings s = base;
    std::string problem;
    const std::optional<json> parsed = ParseJsonTextSorted(text, problem);
    // Text that does not parse, or parses to something like a list, returns the base unchanged.
    if (!parsed || !parsed->is_object()) {
        Log::Warning(fileName + ": " + (parsed ? std::string("not a JSON object") : problem) + "; using the defaults for every service");
        return s;
    }
    const json& doc = *parsed;
    ReportMissing(doc, fileName);
    const Reader root(doc, "", fileName);

    const Reader m = root.Child("mediation");
    m.Text("sdkKey", s.mediation.sdkKey);
    m.Number("initLatency", s.mediation.initLatency, 0, 3600);
    m.Text("country", s.mediation.country);
    const Reader consent = m.Child("consent");
    consent.Choice("geography", s.mediation.geography, {"gdpr", "other", "undetermined"});
    consent.Flag("answer", s.mediation.consent);
    m.Texts("adUnits", s.mediation.adUnits);
    ReadFormats(m, s.mediation.formats, {"interstitial", "rewarded", "banner", "mrec", "appOpen"});

    const Reader d = root.Child("direct");
    d.Text("appId", s.direct.appId);
    d.Number("initLatency", s.direct.initLatency, 0, 3600);
    d.Flag("consentFormRequired", s.direct.consentFormRequired);
    d.Texts("adUnits", s.direct.adUnits);
    ReadFormats(d, s.direct.formats, {"appOpen", "interstitial", "banner", "native"});
    if (const json* pics = d.Member("nativePictures")) {
        // Collected apart from the settings so the list is taken whole or not at all: [[100, 50],
        // [0, 50]] keeps the old list, not the first pair. An empty list is valid and clears it.
        std::vector<std::pair<int, int>> list;
        bool ok = pics->is_array() && pics->size() <= 16;
        // The conditional yields a temporary copy of the array, which the range-for keeps alive
        // for the whole loop.
        for (const json& p : ok ? *pics : json::array()) {
            // The array and size tests must come first: indexing a const array past its end is
            // undefined. The limits are checked as long long, before the casts to int.
            const bool pair = p.is_array() && p.size() == 2 && p[0].is_number_integer() && p[1].is_number_integer() &&
                              p[0].get<long long>() > 0 && p[1].get<long long>() > 0 && p[0].get<long long>() <= 8192 &&
                              p[1].get<long long>() <= 8192;
            if (!pair) { ok = false; break; }
            list.emplace_back(int(p[0].get<long long>()), int(p[1].get<long long>()));
        }
        if (ok) s.direct.nativePictures = list;
        else d.Problem("nativePictures", "a list of at most 16 [width, height] pairs of whole pixels from 1 to 8192");
    }

    const Reader a = root.Child("analytics");
    // Analytics compares this text with Name(DependencyStatus), so the spellings must agree letter
    // for letter.
    a.Choice("dependency", s.analytics.dependency,
             {"Available", "UnavailableDisabled", "UnavailableInvalid", "UnavilableMissing", "UnavailablePermission",
              "UnavailableUpdaterequired", "UnavailableUpdating", "UnavailableOther"});
    a.Number("dependencyLatency", s.analytics.dependencyLatency, 0, 3600);
    const Reader fetch = a.Child("fetch");
    // Analytics::FetchAsync branches on these very words; a new outcome needs a branch there, or
    // it ends as a failed fetch with no task flag set.
    fetch.Choice("outcome", s.analytics.fetchOutcome,
                 {"success", "failure", "throttled", "invalid", "pending", "cancelled", "faulted", "none"});
    fetch.Number("latency", s.analytics.fetchLatency, 0, 3600);
    fetch.Number("throttleSeconds", s.analytics.throttleSeconds, 0, 1e7);
    if (const json* remote = a.Member("remote")) {
        if (!remote->is_object()) a.Problem("remote", "an object of whole numbers");
        else
            for (auto& [k, v] : remote->items()) {
                // Merged key by key, so a later file can change a remote value from an earlier one
                // but not remove it.
                if (v.is_number_integer()) s.analytics.remote[k] = v.get<long long>();
                else a.Problem("remote." + k, "a whole number");
            }
    }

    const Reader t = root.Child("attribution");
    t.Text("devKey", s.attribution.devKey);
    t.Text("appId", s.attribution.appId);
    return s;
}

ServiceSettings LoadServiceSettings(const std::optional<std::string>& dataDir) {
    ServiceSettings s;
    const std::string shipped = Resources::ContentRoot() + "/services.json";
    bool exists = false;
    // `exists` tells the two failures apart: a refused file has already been logged by ReadFile,
    // so only a missing one is reported here.
    if (auto text = ReadFile(shipped, exists, true, "the service stand-ins run on built-in behaviour with no keys"))
        s = ReadServiceSettings(*text, shipped, s);
    else if (!exists) Log::Warning(shipped + ": missing; the service stand-ins run on built-in behaviour with no keys");
    if (!dataDir) return s;
    const std::string own = *dataDir + "/services.json";
    // The settings so far are the base: if the shipped file sets an initLatency of 2 and this one
    // only a country, the 2 stays. A missing file here is normal and logs nothing.
    if (auto text = ReadFile(own, exists, false, "using the shipped service settings")) s = ReadServiceSettings(*text, own, s);
    return s;
}

// A reference to the one stored object, so a caller that keeps it sees the values change at the
// next ConfigureServices.
const ServiceSettings& CurrentServiceSettings() { return Installed(); }

void ConfigureServices(const ServiceSettings& settings, const std::optional<std::string>& dataDir) {
    Installed() = settings;
    const uint64_t seed = Rand().Seed();
    Mediation::Get().Reset(settings.mediation, seed);
    AdNetwork::Get().Reset(settings.direct, seed);
    auto sink = [&](const char* name) -> std::optional<std::string> {
        // Without a data folder there is no path, and an EventSink then counts events but writes
        // none.
        if (!dataDir) return std::nullopt;
        return *dataDir + "/" + name;
    };
    Analytics::Get().Reset(settings.analytics, sink("analytics.jsonl"));
    Attribution::Get().Reset(settings.attribution, sink("attribution.jsonl"));
    // Also removes a device set with SetDevice, so a test has to set its recorder after this call.
    Haptics::Get().Reset();
    ReleaseGameSound();
}

namespace {
// The stand-ins stand for the services outside, which outlast a launch: a fresh process finds them as built.
[[maybe_unused]] const bool standInResets = Services::AtReset(
    [] {
        // Goes back to the built-in settings without reading a file, so LoadServiceSettings and
        // ConfigureServices must run again for the files to count.
        ConfigureServices({}, std::nullopt);
        // Reset here because ConfigureServices does not touch Social.
        Social::Get().Reset();
    },
    Services::Lasts::Process);
}  // namespace

}  // namespace engine::sdk
