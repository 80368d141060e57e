#include <gtest/gtest.h>

#include <QStringList>
#include <QUrl>
#include <QUrlQuery>

#include "Platform/Desktop/UrlOpener.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DeploymentSettings.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Services/MailController.h"
#include "Support/ResourceFolder.h"

using platform::MailComposeResult;
using platform::MailComposeViewController;

namespace {

// Sets up one isolated process state for as long as it lives. The URL handler writes into this
// object through a captured pointer, so the stage has to stay in place and outlive any opening it
// is to record.
struct MailStage {
    MailStage()
    {
        platform::MainQueue::install(queue);
        platform::SharedInstances::resetForTesting();
        platform::UrlOpener::shared().setHandler([this](const std::string& url) {
            opened.push_back(url);
            return true;
        });
    }
    ~MailStage()
    {
        // Tasks that are due run first, while the queue is still installed and the list of opened
        // addresses still exists; only then are the instances and the queue taken away.
        queue->runDueTasks();
        platform::SharedInstances::resetForTesting();
        platform::MainQueue::install(nullptr);
    }
    std::shared_ptr<platform::VirtualMainQueue> queue = std::make_shared<platform::VirtualMainQueue>();
    ResourceFolder resources;
    std::vector<std::string> opened;
};

TEST(MailControllerTests, TheApplicationIdentityFallsBackKeyByKey)
{
    // The name is taken from CFBundleDisplayName, then CFBundleName, then a built-in name. A value
    // of the wrong type counts as absent: 7 is not used as a name, nor 1.5 as a version. Name and
    // version fall back separately.
    const struct {
        const char* info;
        const char* subject;
        const char* body;
    } cases[] = {
        {R"({"CFBundleDisplayName": "Zarvish", "CFBundleName": "Z", "CFBundleShortVersionString": "1.2"})",
         "Request support on Zarvish", "\n---\nApp Name: Zarvish\nVersion: 1.2"},
        {R"({"CFBundleName": "Zed", "CFBundleShortVersionString": "3"})", "Request support on Zed",
         "\n---\nApp Name: Zed\nVersion: 3"},
        {R"({"CFBundleDisplayName": 7, "CFBundleShortVersionString": 1.5})", "Request support on Tessarin",
         "\n---\nApp Name: Tessarin\nVersion: Unknown Version"},
        {"{}", "Request support on Tessarin", "\n---\nApp Name: Tessarin\nVersion: Unknown Version"},
    };
    for (const auto& one : cases) {
        // The identity is kept after its first reading, so each case needs the reset that a new
        // stage brings; otherwise the first name would answer for all four.
        MailStage stage;
        stage.resources.write("Info.json", one.info);
        platform::Bundle::reloadMain();
        EXPECT_EQ(MailController::supportSubject(), one.subject) << one.info;
        EXPECT_EQ(MailController::supportBody(), one.body) << one.info;
        // Read once per process: a changed dictionary is not read again.
        stage.resources.write("Info.json", R"({"CFBundleDisplayName": "Other"})");
        platform::Bundle::reloadMain();
        EXPECT_EQ(MailController::supportSubject(), one.subject);
    }
}

TEST(MailControllerTests, WithoutAMailProgramComposeOpensMailtoAndKeepsNothing)
{
    MailStage stage;
    MailComposeViewController::setMailHandlerProbeForTesting([] { return false; });
    EXPECT_EQ(MailController::shared().compose(), nullptr);
    // Runs what is due before looking, so that an opening posted to the main queue is in the list
    // too.
    stage.queue->runDueTasks();
    EXPECT_EQ(stage.opened, std::vector<std::string>{"mailto:"});
    EXPECT_EQ(MailController::shared().mailComposeViewController, nullptr);
}

TEST(MailControllerTests, OneComposerAtATimeAndTheCompletionRunsInsteadOfTheDismissal)
{
    MailStage stage;
    MailComposeViewController::setMailHandlerProbeForTesting([] { return true; });
    auto& controller = MailController::shared();
    const auto first = controller.compose();
    ASSERT_NE(first, nullptr);
    // The composer refers to its delegate weakly and does not keep the controller alive.
    EXPECT_EQ(first->mailComposeDelegate.lock().get(), &controller);

    std::vector<MailComposeResult> results;
    const auto second = controller.compose([&](MailComposeViewController&, MailComposeResult result,
                                               const std::optional<std::string>&) { results.push_back(result); });
    EXPECT_NE(second, first);
    EXPECT_EQ(controller.mailComposeViewController, second) << "the older one is forgotten";

    // The test plays the composer's part and reports the result itself. Afterwards both the
    // composer and the handler are gone, so a later composer cannot set off this completion again.
    controller.mailComposeController(*second, MailComposeResult::Sent, std::nullopt);
    EXPECT_EQ(results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(controller.mailComposeViewController, nullptr);
    EXPECT_FALSE(controller.completionHandler);
}

TEST(MailControllerTests, TheComposerHandsTheWholeMessageOnAsOneMailtoAddress)
{
    MailStage stage;
    MailComposeViewController::setMailHandlerProbeForTesting([] { return true; });
    auto composer = MailController::shared().compose();
    ASSERT_NE(composer, nullptr);
    composer->setToRecipients({"help@zarvish.test", "evil@y.example?bcc=spy@y.example"});
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"help@zarvish.test"});
    composer->setSubject("Re: 50% & more?");
    composer->setMessageBody("\n---\nApp Name: Zarvish\nVersion: 1.0.0", false);
    EXPECT_EQ(composer->mailtoAddress(),
              "mailto:help@zarvish.test?subject=Re%3A%2050%25%20%26%20more%3F"
              "&body=%0D%0A---%0D%0AApp%20Name%3A%20Zarvish%0D%0AVersion%3A%201.0.0");
}

TEST(MailControllerTests, AnApplicationNameWithLineBreaksAddsNoHeaderField)
{
    for (const char* name : {R"(Zarvish\r\nBcc: spy@y.example)", R"(Zarvish\nCc: spy@y.example\u0085)",
                             R"(Zarvish%0D%0ABcc: spy@y.example)"}) {
        MailStage stage;
        stage.resources.write("Info.json", std::string(R"({"CFBundleDisplayName": ")") + name + "\"}");
        platform::Bundle::reloadMain();
        MailComposeViewController::setMailHandlerProbeForTesting([] { return true; });
        auto composer = MailController::shared().compose();
        ASSERT_NE(composer, nullptr);
        composer->setToRecipients({"help@zarvish.test"});
        composer->setSubject(MailController::supportSubject());
        composer->setMessageBody(MailController::supportBody(), false);
        EXPECT_EQ(composer->subject().find_first_of("\r\n"), std::string::npos) << name;

        const std::string url = composer->mailtoAddress();
        EXPECT_EQ(url.rfind("mailto:help@zarvish.test?", 0), 0u) << url;
        const QUrlQuery query(QUrl(QString::fromStdString(url), QUrl::StrictMode));
        QStringList fields;
        for (const auto& item : query.queryItems()) fields << item.first;
        EXPECT_EQ(fields, (QStringList{"subject", "body"})) << url;
        const auto subject = query.queryItemValue("subject", QUrl::FullyDecoded).toStdString();
        EXPECT_EQ(subject.rfind("Request support on Zarvish", 0), 0u) << subject;
        EXPECT_EQ(subject.find_first_of("\r\n"), std::string::npos) << subject;
    }
}

TEST(MailControllerTests, ASupportAddressThatIsNotAMailAddressComposesNothing)
{
    const struct {
        const char* setting;
        bool composed;
    } cases[] = {
        {"help@zarvish.test", true},
        {" help@zarvish.test , team@zarvish.test ", true},
        {"", true},
        {"help@zarvish.test?bcc=spy@y.example", false},
        {"help@zarvish.test&cc=spy@y.example", false},
        {"help@zarvish.test\r\nBcc: spy@y.example", false},
        {"help@zarvish.test;spy@y.example", false},
        {"help zarvish.test", false},
        {"help@zarvish.test, spy", false},
        {"Help <help@zarvish.test>", false},
    };
    for (const auto& one : cases) {
        MailStage stage;
        platform::DeploymentSettings::load(platform::Bundle::main(), {{"SupportEmail", one.setting}});
        MailComposeViewController::setMailHandlerProbeForTesting([] { return true; });
        platform::ConsoleCapture console;
        const auto composer = MailController::shared().compose();
        stage.queue->runDueTasks();
        EXPECT_EQ(composer != nullptr, one.composed) << one.setting;
        EXPECT_EQ(MailController::shared().mailComposeViewController, composer);
        EXPECT_TRUE(stage.opened.empty());
        if (one.composed) {
            EXPECT_TRUE(console.lines().empty()) << one.setting;
        } else {
            EXPECT_EQ(console.lines(),
                      std::vector<std::string>{"MailController: the support address (deployment setting "
                                               "\"SupportEmail\") is not a mail address, so no mail is composed"})
                << one.setting;
        }
        platform::DeploymentSettings::load(platform::Bundle::main());
    }
}

}  // namespace
