/*
 * Configures the shared pack selection screen for "tessarin_pack" and requests an interstitial
 * after the base class has handled each appearance.
 */
#include "App/Views/TabTessarin/TessarinViewController.h"

TessarinViewController::TessarinViewController() : PackSelectionViewController("tessarin_pack", "Tessarin", false) {}

void TessarinViewController::viewDidAppear(bool animated)
{
    PackSelectionViewController::viewDidAppear(animated);
    showInterstitialAfterAppearing();
}
