#pragma once

// The screen that hands over to the home once the app-open ad question is settled (the
// countdown splash, while it is the front screen). The service holds it weakly.
class AppOpenAdServiceDelegate {
public:
    virtual ~AppOpenAdServiceDelegate() = default;

    // Presents a new two-tab home and makes it the window's root screen.
    virtual void handOverToHome() = 0;
};
