#pragma once

#include <QObject>
#include <QVariantMap>
#include <functional>

namespace platform {

// Receives a desktop portal's answer to one request: the Response signal of the request
// object, which D-Bus can only deliver to a slot. `onResponse` gets the portal's response
// code (0: done, 1: cancelled, 2: failed) and its results.
class QtPortalResponse : public QObject {
    Q_OBJECT
public:
    std::function<void(unsigned response, const QVariantMap& results)> onResponse;

public slots:
    void response(uint code, const QVariantMap& results)
    {
        if (onResponse) onResponse(code, results);
    }
};

}  // namespace platform
