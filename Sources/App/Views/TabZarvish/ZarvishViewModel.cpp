#include "App/Views/TabZarvish/ZarvishViewModel.h"

const std::shared_ptr<ZarvishViewModel>& ZarvishViewModel::shared()
{
    static const auto model = std::make_shared<ZarvishViewModel>();
    return model;
}
