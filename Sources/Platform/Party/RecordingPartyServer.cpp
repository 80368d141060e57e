#include "Platform/Party/RecordingPartyServer.h"

namespace platform {

std::vector<std::string> RecordingPartyServer::start(const PartyServerOptions& options)
{
    starts.push_back(options);
    running_ = true;
    return {kAddress};
}

void RecordingPartyServer::stop()
{
    if (!running_) return;
    ++stops;
    running_ = false;
    phones_ = 0;
}

PhoneId RecordingPartyServer::join()
{
    ++phones_;
    if (onPhonesChanged) onPhonesChanged(phones_);
    return nextPhone_++;
}

void RecordingPartyServer::leave()
{
    if (phones_ == 0) return;
    --phones_;
    if (onPhonesChanged) onPhonesChanged(phones_);
}

void RecordingPartyServer::receive(PhoneId phone, const std::string& message)
{
    if (onMessage) onMessage(phone, message);
}

}  // namespace platform
