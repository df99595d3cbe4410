#pragma once
// A private folder under the system's temporary directory, removed with
// everything in it when the owner lets go, unless it was handed on. A mark
// inside, naming the process that made it, tells the folders the runner made
// from any other: only the runner's own (handed on across a restart, which
// keeps the process) are ever taken over, so no other folder can be removed
// by accident.
#include <string>

class TempFolder {
public:
    TempFolder() = default;
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // Makes a fresh folder; false (with `error`) when that fails.
    bool create(std::string& error);
    // Takes over a folder made earlier (by the process before a restart);
    // false, and nothing taken, for a folder the runner did not make.
    bool adopt(const std::string& folder);
    // Keeps the folder past this owner.
    void release() { path.clear(); }
    const std::string& folder() const { return path; }

private:
    std::string path;
};
