// AtomicFile: whole-file reads and crash-safe replacement, for stores and tools
// that must never leave a half-written file behind.
//
// Write(path, data): a temporary "<path>.tmp-<pid>-XXXXXX" beside the target is
// written and synced, renamed over the target, then the folder is synced, so a
// kill or power cut at any moment leaves the old file or the new one, never a
// mix. The pid in the name lets a later run clear the temporaries of a writer
// that died (RemoveDeadTemporaries).
//
// MoveAside(path, base): renames the file to `base` (or "<base>-2", "<base>-3",
// ...) and never replaces an existing file, then syncs the folder.
//
// Errors come back as text naming the file and the system's reason. POSIX only;
// no shared state, so any thread may call it.
//
//   std::string error;
//   if (!engine::AtomicFile::Write(dir + "/prefs.json", text, error)) Log::Error("not saved: " + error);
#pragma once
#include <cstddef>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace engine::AtomicFile {

inline constexpr std::string_view kTempInfix = ".tmp-";

// The whole content of a regular file. None, with `problem` set ("cannot open
// it: ...", "it is a link", "it is a folder", "it is not a regular file", "it is
// larger than N MB", "cannot read it: ..."), when it cannot be read; files above
// maxBytes are refused unread, and no more than the size seen is read of one that grows.
// The open never blocks (a FIFO in the file's place is refused, not waited on).
// With followLink false a link in the file's own place is refused, not followed
// (for files kept inside one folder: a link there could point anywhere).
std::optional<std::string> Read(const std::string& path, std::string& problem,
                                size_t maxBytes = std::numeric_limits<size_t>::max(), bool followLink = true);

struct WriteOptions {
    bool keepMode = false;  // the new file takes the permission bits of the one it replaces
    // False: the file is renamed into place unsynced, so the write never waits for the disk. A
    // killed process still leaves the old file or the new one; a power cut may lose the new one.
    bool sync = true;
};

struct WriteResult {
    bool ok = false;
    bool replaced = false;  // the target holds the new data (even when the folder sync then failed)
    std::string error;      // set when !ok
    int code = 0;           // the system's error number when !ok (ENOSPC: the disk is full)
    explicit operator bool() const { return ok; }
};

// Replaces `path` with `data` as described above.
WriteResult Write(const std::string& path, std::string_view data, WriteOptions options = {});

// The name the file was moved to, or none with `reason` set to the system's
// reason (the file is then where it was).
std::optional<std::string> MoveAside(const std::string& path, const std::string& base, std::string& reason);

bool SyncFolder(const std::string& dir, std::string& error);

// Temporaries of `path` left by a writer whose process is gone are removed.
void RemoveDeadTemporaries(const std::string& path);

}  // namespace engine::AtomicFile
