/*
 * Keeps a list of the packs still on their way; a pack is ready simply because its name is not on
 * that list, so an unknown name reads as ready with fraction 1. The host adds, updates and removes
 * entries, and requests from the game go out through one handler.
 */
#include "engine/services/AssetPacks.h"

#include <algorithm>

namespace eng {

AssetPacks& AssetPacks::instance() {
    static AssetPacks packs;
    return packs;
}

void AssetPacks::expect(const std::string& name, double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    for (Pending& p : pending) {
        if (p.name == name) {
            p.fraction = fraction;
            return;
        }
    }
    // Reached only for a name not yet listed, so each pack has at most one entry.
    pending.push_back({name, fraction});
}

void AssetPacks::arrived(const std::string& name) {
    pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Pending& p) { return p.name == name; }),
                  pending.end());
}

void AssetPacks::reset() {
    pending.clear();
    wantHandler = nullptr;
}

const AssetPacks::Pending* AssetPacks::find(const std::string& name) const {
    for (const Pending& p : pending)
        if (p.name == name) return &p;
    return nullptr;
}

bool AssetPacks::isReady(const std::string& name) const { return find(name) == nullptr; }

double AssetPacks::fraction(const std::string& name) const {
    const Pending* p = find(name);
    return p ? p->fraction : 1.0;
}

void AssetPacks::want(const std::string& name) {
    if (!isReady(name) && wantHandler) wantHandler(name);
}

}  // namespace eng
