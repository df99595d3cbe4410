/*
 * Supplies the pictures for the shared choice popup and hands the chosen number to BabySleeping
 * before showing its Pacifier panel item.
 */
#include "game/baby/BsleepPopup2.h"

#include "game/baby/BabySleeping.h"

// The thumbnails double as the previews: both entries name the same picture series.
BsleepPopup2::BsleepPopup2() : SleepItemPopup({"BSleep_P2_Back.png", "BS_P2_PanelItem", "BS_P2_PanelItem"}) {}

void BsleepPopup2::reportChoice(int choice) {
    handBackTo<BabySleeping>([choice](BabySleeping& scene) {
        scene.showPacifir(choice);
        scene.showPanelItem(BabySleeping::Pacifier);
    });
}
