#pragma once
// A full disk, for as long as it lives: files this process writes cannot
// grow past a few bytes, and a write beyond that fails as on a full disk
// (instead of raising SIGXFSZ).
#include <sys/resource.h>

#include <csignal>

class FullDisk {
public:
    FullDisk() {
        getrlimit(RLIMIT_FSIZE, &before);
        oldSignal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit full = before;
        full.rlim_cur = 16;
        setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        setrlimit(RLIMIT_FSIZE, &before);
        std::signal(SIGXFSZ, oldSignal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit before{};
    void (*oldSignal)(int) = SIG_DFL;
};
