// A fresh folder for one test, removed with the object.
//
// Its name carries the label, the process id and a random part (mkdtemp), so
// tests that CTest runs side by side never share a folder, and a folder a
// crashed run left behind is never taken for a new one.
//
//   kit::TempDir dir{"prefs"};               // <tmp>/quiv-prefs-<pid>-XXXXXX
//   dir.Write("music/a.json", "{}");         // folders made as needed
//   store.Load(dir.string());  dir / "prefs.json";  dir.File("a.wav");
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

namespace kit {

// A whole file as bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& file);
// Writes the bytes, making the file's folders first.
void WriteFile(const std::filesystem::path& file, std::string_view bytes);

class TempDir {
public:
    explicit TempDir(std::string_view label = "test");  // throws when no folder can be made
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path path;

    operator const std::filesystem::path&() const { return path; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path / name; }
    std::string string() const { return path.string(); }
    std::string File(std::string_view name) const { return (path / name).string(); }
    void Write(std::string_view name, std::string_view bytes) const { WriteFile(path / name, bytes); }
    std::string Read(std::string_view name) const { return ReadFile(path / name); }
};

}  // namespace kit
