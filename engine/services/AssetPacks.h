#pragma once
// Asset packs that arrive after the start. The web page downloads the
// pictures and sounds of each level in a pack of its own, in the background;
// its host says which packs are still on their way and when each is in the
// file system. Desktop, headless and Android hosts have every file at the
// start and declare nothing, so every pack is ready there.
//
// Main thread only.
#include <functional>
#include <string>
#include <vector>

namespace eng {

class AssetPacks {
public:
    static AssetPacks& instance();

    // The host: `name` is on its way, `fraction` (0 to 1) of it downloaded.
    void expect(const std::string& name, double fraction = 0);
    // The host: every file of `name` is in the file system.
    void arrived(const std::string& name);
    // Forgets every pack (tests, a new start).
    void reset();

    // A pack the host never declared is ready.
    bool isReady(const std::string& name) const;
    // How much of it has arrived, 1 when ready.
    double fraction(const std::string& name) const;

    // The game needs `name` now: the host fetches it before the others.
    // Nothing happens for a ready pack.
    void want(const std::string& name);
    void setWantHandler(std::function<void(const std::string&)> handler) { wantHandler = std::move(handler); }

private:
    struct Pending {
        std::string name;
        double fraction = 0;
    };
    const Pending* find(const std::string& name) const;

    std::vector<Pending> pending;
    std::function<void(const std::string&)> wantHandler;
};

}  // namespace eng
