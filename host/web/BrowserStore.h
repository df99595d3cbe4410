#pragma once
// The player's store in the browser's own storage: /data/store.json is
// kept in IndexedDB by page.js (store.js), which puts it into the file
// system before the game starts. The store file is written as on the
// desktop; whenever it has changed on disk, and when the page is hidden or
// closed, page.js writes this game's changes through to IndexedDB, so a
// reload, a closed tab or a crash loses at most what the desktop would.
#include <string>
#include <sys/types.h>

class BrowserStore {
public:
    static constexpr const char* kFolder = "/data";
    static std::string storePath() { return std::string(kFolder) + "/store.json"; }

    // After a frame: writes through when the store file has changed.
    void writeThroughIfChanged();
    // Now (the page is being hidden or closed).
    static void writeThrough();

private:
    ino_t inode = 0;
    long long modified = -1;
    off_t size = -1;
};
