#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observable.h"
#include "Platform/Rx/OneShotResolver.h"

namespace platform {

// A one-shot result: per subscription it either delivers exactly one value and is done,
// or completes without a value. "No value" stays distinct from any value, false
// included. Cold: each subscription runs the producer once. Copies share the producer.
template <class T>
class OneShot {
public:
    using Producer = std::function<Disposable(OneShotResolver<T>)>;

    // `producer` runs once per subscription and answers what ends its work; that
    // Disposable is disposed when the subscriber disposes or once the result is settled.
    static OneShot<T> create(Producer producer)
    {
        return OneShot<T>(Observable<T>::create([producer = std::move(producer)](Observer<T> observer) {
            return producer(OneShotResolver<T>(std::move(observer)));
        }));
    }

    // Delivers `value` synchronously at subscription.
    static OneShot<T> just(T value)
    {
        return create([value = std::move(value)](OneShotResolver<T> resolver) {
            resolver.deliver(value);
            return Disposable();
        });
    }

    // Completes without a value, synchronously at subscription.
    static OneShot<T> empty()
    {
        return create([](OneShotResolver<T> resolver) {
            resolver.complete();
            return Disposable();
        });
    }

    // Exactly one of the two runs, at most once: `onValue` with the value, or `onEmpty`
    // when the result completed without one. Neither runs after a dispose.
    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onValue, std::function<void()> onEmpty = {}) const
    {
        auto delivered = std::make_shared<bool>(false);
        return source_.subscribe(
            [onValue = std::move(onValue), delivered](const T& value) {
                *delivered = true;
                if (onValue) onValue(value);
            },
            [onEmpty = std::move(onEmpty), delivered] {
                if (!*delivered && onEmpty) onEmpty();
            });
    }

    // Settles on the main queue, from whatever thread the producer settles on. Disposing
    // before then drops the result.
    [[nodiscard]] OneShot<T> observeOnMain() const { return OneShot<T>(source_.observeOnMain()); }

    // The result as a stream of at most one value followed by the completion.
    [[nodiscard]] Observable<T> asObservable() const { return source_; }

private:
    explicit OneShot(Observable<T> source) : source_(std::move(source)) {}

    Observable<T> source_;
};

}  // namespace platform
