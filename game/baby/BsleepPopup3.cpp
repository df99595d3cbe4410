/*
 * Supplies the shared choice popup's pictures and passes the chosen number to BabySleeping's
 * ShowBedSheet.
 */
#include "game/baby/BsleepPopup3.h"

#include "game/baby/BabySleeping.h"

BsleepPopup3::BsleepPopup3() : SleepItemPopup({"BSleep_P3_Back.png", "BS_P3_PanelItem", "BS1_P3_UseItem"}) {}

void BsleepPopup3::reportChoice(int choice) {
    handBackTo<BabySleeping>([choice](BabySleeping& scene) { scene.ShowBedSheet(choice); });
}
