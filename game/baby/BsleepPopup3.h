#pragma once
// Level 9's bed sheet: the child picks one of five patterns for the sheet
// spread over the baby.
#include "game/baby/SleepItemPopup.h"

class BsleepPopup3 : public SleepItemPopup {
public:
    BsleepPopup3();

private:
    void reportChoice(int choice) override;
};
