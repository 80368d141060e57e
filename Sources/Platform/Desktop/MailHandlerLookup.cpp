#include "Platform/Desktop/MailHandlerLookup.h"

#include <QProcess>
#include <QStandardPaths>

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/SharedInstances.h"

namespace platform {

struct MailHandlerLookup::Query : QProcess {};

namespace {
constexpr Milliseconds kAnswerDeadline = 3000;
}  // namespace

MailHandlerLookup::MailHandlerLookup() = default;

MailHandlerLookup::~MailHandlerLookup()
{
    if (query_) {
        query_->disconnect();
        query_->kill();
        query_->waitForFinished(1000);
    }
}

MailHandlerLookup& MailHandlerLookup::shared()
{
    return SharedInstances::get<MailHandlerLookup>([] { return std::make_shared<MailHandlerLookup>(); });
}

void MailHandlerLookup::start()
{
    if (started_) return;
    started_ = true;
    const QString xdgMime = QStandardPaths::findExecutable("xdg-mime");
    if (xdgMime.isEmpty()) {
        answer_ = Answer::Missing;
        return;
    }
    query_ = std::make_unique<Query>();
    QProcess* query = query_.get();
    QObject::connect(query, &QProcess::finished, query, [this, query](int exitCode, QProcess::ExitStatus status) {
        const bool named =
            status == QProcess::NormalExit && exitCode == 0 && !query->readAllStandardOutput().trimmed().isEmpty();
        finish(named ? Answer::Found : Answer::Missing);
    });
    QObject::connect(query, &QProcess::errorOccurred, query, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) finish(Answer::Missing);
    });
    query->start(xdgMime, {"query", "default", "x-scheme-handler/mailto"});
    MainQueue::main().postAfter(kAnswerDeadline, [weak = weak_from_this()] {
        auto self = weak.lock();
        if (!self || self->answer_ != Answer::Unknown) return;
        self->finish(Answer::Missing);
        if (self->query_) self->query_->kill();
    });
}

MailHandlerLookup::Answer MailHandlerLookup::answer()
{
    start();
    return answer_;
}

void MailHandlerLookup::finish(Answer answer)
{
    if (answer_ == Answer::Unknown) answer_ = answer;
}

}  // namespace platform
