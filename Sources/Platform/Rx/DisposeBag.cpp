#include "Platform/Rx/DisposeBag.h"

#include <utility>

namespace platform {

DisposeBag::DisposeBag(DisposeBag&& other) noexcept : disposables_(std::exchange(other.disposables_, {})) {}

DisposeBag& DisposeBag::operator=(DisposeBag&& other) noexcept
{
    if (this != &other) {
        disposeAll();
        disposables_ = std::exchange(other.disposables_, {});
    }
    return *this;
}

DisposeBag::~DisposeBag()
{
    disposeAll();
}

void DisposeBag::insert(Disposable disposable)
{
    disposables_.push_back(std::move(disposable));
}

void DisposeBag::disposeAll()
{
    // Ending a listener may release objects that insert into this bag; keep going until
    // nothing is left.
    while (!disposables_.empty()) {
        auto disposables = std::exchange(disposables_, {});
        for (auto& disposable : disposables) disposable.dispose();
    }
}

}  // namespace platform
