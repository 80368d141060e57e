#include "App/Views/TabTessarin/TessarinViewModel.h"

const std::shared_ptr<TessarinViewModel>& TessarinViewModel::shared()
{
    static const auto model = std::make_shared<TessarinViewModel>();
    return model;
}
