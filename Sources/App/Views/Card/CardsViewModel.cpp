/*
 * Supplies the card view model through the shared registry, along with the factory that builds it.
 */
#include "App/Views/Card/CardsViewModel.h"

#include "Platform/Foundation/SharedInstances.h"

std::shared_ptr<CardsViewModel> CardsViewModel::shared()
{
    return platform::SharedInstances::getShared<CardsViewModel>([] { return std::make_shared<CardsViewModel>(); });
}
