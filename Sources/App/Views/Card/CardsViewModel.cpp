#include "App/Views/Card/CardsViewModel.h"

const std::shared_ptr<CardsViewModel>& CardsViewModel::shared()
{
    static const auto model = std::make_shared<CardsViewModel>();
    return model;
}
