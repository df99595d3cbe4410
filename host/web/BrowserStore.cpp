#include "host/web/BrowserStore.h"

#include <emscripten.h>
#include <sys/stat.h>

void BrowserStore::writeThroughIfChanged() {
    struct stat info {};
    if (::stat(storePath().c_str(), &info) != 0) return;
    long long stamp = static_cast<long long>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec;
    // A save replaces the file, so a new inode says as much as a new time.
    if (info.st_ino == inode && stamp == modified && info.st_size == size) return;
    inode = info.st_ino;
    modified = stamp;
    size = info.st_size;
    writeThrough();
}

void BrowserStore::writeThrough() {
    // page.js runs one write at a time and queues one more behind it.
    EM_ASM(Module.cradleWriteThrough && Module.cradleWriteThrough());
}
