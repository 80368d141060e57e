#pragma once

#include "App/Bases/RxObject.h"

// The base of every view model.
class BaseViewModel : public RxObject {};
