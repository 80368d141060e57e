/*
 * Hands the process-wide store a factory for the view model instead of keeping a static here.
 */
#include "App/Views/TabZarvish/ZarvishViewModel.h"

#include "Platform/Foundation/SharedInstances.h"

std::shared_ptr<ZarvishViewModel> ZarvishViewModel::shared()
{
    return platform::SharedInstances::getShared<ZarvishViewModel>([] { return std::make_shared<ZarvishViewModel>(); });
}
