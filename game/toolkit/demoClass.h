#pragma once
// The host activity: the rate page and the share sheet.
class demoClass {
public:
    static void openRateGame();
    // Saves a picture of the running scene as "Image_Save.png" in the
    // writable folder, then asks the host to share it.
    static void ShareScreen();
};
