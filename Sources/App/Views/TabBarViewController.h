#pragma once

#include <memory>

#include "Platform/UI/Screens/TabBarController.h"

// The home: two tabs, the Zarvish pack selection screen first and the Tessarin one
// second, each built once when the home's view loads and kept for the home's life. The
// first tab is selected at the start. Loading the view also sets the tab bar's colours
// and the title attributes shared by every tab bar item of the process.
class TabBarViewController : public platform::TabBarController {
public:
    TabBarViewController();
    ~TabBarViewController() override;

    [[nodiscard]] std::string typeName() const override { return "TabBarViewController"; }

    // A new ZarvishViewController carrying the first tab item.
    const std::shared_ptr<platform::ViewController>& zarvishTab();
    // A new TessarinViewController carrying the second tab item.
    const std::shared_ptr<platform::ViewController>& tessarinTab();

protected:
    void viewDidLoad() override;

private:
    std::shared_ptr<platform::ViewController> zarvishTab_;
    std::shared_ptr<platform::ViewController> tessarinTab_;
};
