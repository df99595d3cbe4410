#pragma once
// The page's side of the asset packs (host/web/packs.js): the packs still on
// their way are declared to the engine's AssetPacks before the game starts,
// their progress and arrival follow, and a level the game wants next is
// asked of packs.js.
void startWebPacks();
