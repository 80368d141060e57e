#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/Contract.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Rx/Disposable.h"
#include "Platform/Rx/Observer.h"

namespace platform {

// A stream of values of type T that may complete; cold (each subscription runs the
// producer) or hot (the producer shares one source, as the relays do). Copies share the
// producer. A default-constructed Observable never delivers anything.
//
// Values are delivered on the thread the producer calls from, unless `observeOnMain`
// moves them to the main queue. Callbacks must not throw.
template <class T>
class Observable {
public:
    using Producer = std::function<Disposable(Observer<T>)>;

    Observable() = default;

    // `producer` runs once per subscription with that subscription's Observer and
    // answers what ends its work. The Disposable it answers is disposed when the
    // subscriber disposes or when the producer completes.
    static Observable<T> create(Producer producer) { return Observable<T>(std::move(producer)); }

    // `onNext` runs for each value, `onCompleted` once at the end (never after a dispose).
    // The subscription lives until the answered Disposable is disposed or the stream
    // completes. Contract: `onNext` is not empty.
    [[nodiscard]] Disposable subscribe(std::function<void(const T&)> onNext,
                                       std::function<void()> onCompleted = {}) const
    {
        if (!ZARVISH_EXPECTS(onNext, "a subscription has a handler for its values")) return {};
        using State = typename Observer<T>::State;
        auto state =
            std::make_shared<State>(typename Observer<T>::Callbacks{std::move(onNext), std::move(onCompleted)});
        if (producer_) state->attach((*producer_)(Observer<T>(state)));
        return Disposable([state] { state->dispose(); });
    }

    // The values `f(value)`, completing with this stream.
    template <class F>
    [[nodiscard]] auto map(F f) const -> Observable<std::decay_t<std::invoke_result_t<F&, const T&>>>
    {
        using U = std::decay_t<std::invoke_result_t<F&, const T&>>;
        return Observable<U>::create([source = *this, f = std::move(f)](Observer<U> out) mutable {
            return source.subscribe([out, f](const T& value) mutable { out.onNext(f(value)); },
                                    [out] { out.onCompleted(); });
        });
    }

    // The values for which `predicate(value)` holds, completing with this stream.
    template <class F>
    [[nodiscard]] Observable<T> filter(F predicate) const
    {
        return create([source = *this, predicate = std::move(predicate)](Observer<T> out) mutable {
            return source.subscribe(
                [out, predicate](const T& value) mutable {
                    if (predicate(value)) out.onNext(value);
                },
                [out] { out.onCompleted(); });
        });
    }

    // Time-window throttling that keeps the latest value. The first value is delivered at
    // once and opens a window of `window` milliseconds; values arriving inside the window
    // replace one another, and the latest is delivered when the window ends and opens the
    // next window. A window that ends with nothing held closes, and the next value is
    // again delivered at once. A completion delivers the value held, if any, then
    // completes. Timing goes through MainQueue::main(); values must arrive on the main
    // thread (put `observeOnMain` before the throttle otherwise).
    [[nodiscard]] Observable<T> throttle(Milliseconds window) const
    {
        return create([source = *this, window](Observer<T> out) {
            auto throttle = std::make_shared<Throttle>(out, window);
            auto upstream = std::make_shared<Disposable>(source.subscribe(
                [throttle](const T& value) { throttle->receive(value); }, [throttle] { throttle->complete(); }));
            return Disposable([throttle, upstream] {
                throttle->cancel();
                upstream->dispose();
            });
        });
    }

    // Delivers each value and the completion on the main queue, posted in the order they
    // arrive, from whatever thread they arrive on. Disposing drops what has not been
    // delivered yet.
    [[nodiscard]] Observable<T> observeOnMain() const
    {
        return create([source = *this](Observer<T> out) {
            // A disposed `out` ignores the posted calls, which is what drops them.
            return source.subscribe(
                [out](const T& value) { MainQueue::main().post([out, value] { out.onNext(value); }); },
                [out] { MainQueue::main().post([out] { out.onCompleted(); }); });
        });
    }

private:
    explicit Observable(Producer producer) : producer_(std::make_shared<const Producer>(std::move(producer))) {}

    // One throttled subscription; lives on the main thread.
    class Throttle : public std::enable_shared_from_this<Throttle> {
    public:
        Throttle(Observer<T> out, Milliseconds window) : out_(std::move(out)), window_(window) {}

        void receive(const T& value)
        {
            if (timer_ != 0) {
                held_ = value;
                return;
            }
            // The window opens before delivering, so a value sent back from inside the
            // delivery is held, and a dispose from inside it cancels the window.
            openWindow();
            out_.onNext(value);
        }

        void complete()
        {
            cancel();
            if (held_) {
                T value = std::move(*held_);
                held_.reset();
                out_.onNext(value);
            }
            out_.onCompleted();
        }

        void cancel()
        {
            if (timer_ != 0) MainQueue::main().cancel(std::exchange(timer_, 0));
        }

    private:
        void openWindow()
        {
            timer_ = MainQueue::main().postAfter(window_, [weak = this->weak_from_this()] {
                if (auto self = weak.lock()) self->windowEnded();
            });
        }

        void windowEnded()
        {
            timer_ = 0;
            if (!held_) return;
            T value = std::move(*held_);
            held_.reset();
            openWindow();
            out_.onNext(value);
        }

        Observer<T> out_;
        Milliseconds window_;
        std::optional<T> held_;
        TaskId timer_ = 0;
    };

    std::shared_ptr<const Producer> producer_;
};

}  // namespace platform
