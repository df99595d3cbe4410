/*
 * Maps a level number to its asset pack's name and passes questions about that pack to the shared
 * AssetPacks service.
 */
#include "game/toolkit/LevelPacks.h"

#include "engine/services/AssetPacks.h"

namespace {
bool hasOwnPack(int level) { return level >= 0 && level <= 9; }
}  // namespace

std::string levelPackName(int level) {
    if (!hasOwnPack(level)) return {};
    return level == 0 ? "map" : "level" + std::to_string(level);
}

// A number outside 0 to 9, such as 12, counts as ready without asking the service.
bool levelPackReady(int level) { return !hasOwnPack(level) || eng::AssetPacks::instance().isReady(levelPackName(level)); }

double levelPackFraction(int level) {
    return hasOwnPack(level) ? eng::AssetPacks::instance().fraction(levelPackName(level)) : 1.0;
}

void wantLevelPack(int level) {
    if (hasOwnPack(level)) eng::AssetPacks::instance().want(levelPackName(level));
}
