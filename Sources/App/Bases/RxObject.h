#pragma once

#include "Platform/Rx/DisposeBag.h"

// An object whose listeners end with it: every listener started on its behalf goes
// into `disposeBag`.
class RxObject {
public:
    virtual ~RxObject() = default;

    platform::DisposeBag disposeBag;
};
