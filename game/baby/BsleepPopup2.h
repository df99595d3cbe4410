#pragma once
// Level 9's pacifier: the child picks one of five; Done puts it straight
// into the baby's mouth.
#include "game/baby/SleepItemPopup.h"

class BsleepPopup2 : public SleepItemPopup {
public:
    BsleepPopup2();

private:
    void reportChoice(int choice) override;
};
