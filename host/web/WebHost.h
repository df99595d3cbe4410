#pragma once
// The web page's host: the page is ad-free, so the banner and interstitial
// calls show nothing, and a rewarded video is granted at once, from the
// browser's event loop after the call has returned, as the ad SDK's callback
// would come. The playroom's offers still open their areas.
#include "game/toolkit/HostBridge.h"

class WebHost : public HostBridge {
public:
    void callStaticVoid(const HostCall& call) override;
};
