/*
 * Obtains the view model from the process-wide store, which is given a factory to make it.
 */
#include "App/Views/TabTessarin/TessarinViewModel.h"

#include "Platform/Foundation/SharedInstances.h"

std::shared_ptr<TessarinViewModel> TessarinViewModel::shared()
{
    return platform::SharedInstances::getShared<TessarinViewModel>(
        [] { return std::make_shared<TessarinViewModel>(); });
}
