#include "game/toolkit/LevelPacks.h"

#include "engine/services/AssetPacks.h"

namespace {
bool hasOwnPack(int level) { return level >= 1 && level <= 9; }
}  // namespace

std::string levelPackName(int level) { return hasOwnPack(level) ? "level" + std::to_string(level) : std::string(); }

bool levelPackReady(int level) { return !hasOwnPack(level) || eng::AssetPacks::instance().isReady(levelPackName(level)); }

double levelPackFraction(int level) {
    return hasOwnPack(level) ? eng::AssetPacks::instance().fraction(levelPackName(level)) : 1.0;
}

void wantLevelPack(int level) {
    if (hasOwnPack(level)) eng::AssetPacks::instance().want(levelPackName(level));
}
