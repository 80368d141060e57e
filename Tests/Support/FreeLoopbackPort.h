#pragma once

#include <QHostAddress>
#include <QTcpServer>
#include <cstdint>

// A TCP port on 127.0.0.1 that was free a moment ago, for a server process the test
// starts (which takes it soon after; another process taking it first fails that start).
inline std::uint16_t freeLoopbackPort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) return 0;
    return probe.serverPort();
}
