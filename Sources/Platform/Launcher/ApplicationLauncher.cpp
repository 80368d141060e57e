#include "Platform/Launcher/ApplicationLauncher.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <QUrl>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string_view>

#include "Platform/Automation/AutomationDriver.h"
#include "Platform/Automation/AutomationSession.h"
#include "Platform/Desktop/IdleTimer.h"
#include "Platform/Desktop/MailHandlerLookup.h"
#include "Platform/Desktop/UrlHandoff.h"
#include "Platform/Foundation/AppPaths.h"
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/DataFolderLock.h"
#include "Platform/Foundation/FileSystem.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/QtMainQueue.h"
#include "Platform/Foundation/RandomSeeds.h"
#include "Platform/Foundation/RecordingServices.h"
#include "Platform/Foundation/SharedInstances.h"
#include "Platform/Foundation/Url.h"
#include "Platform/Foundation/VirtualMainQueue.h"
#include "Platform/Host/HostWindow.h"
#include "Platform/Host/LaunchOptions.h"
#include "Platform/Host/WindowStateStore.h"
#include "Platform/UI/Core/Application.h"
#include "Platform/UI/Core/ApplicationDelegate.h"
#include "Platform/UI/Graphics/Image.h"

namespace platform {

namespace {

// The seed of the tour's random choices.
constexpr std::uint32_t kTourSeed = 20240601;

bool writeKeyWindowScreenshot(const std::filesystem::path& path, double pixelRatio)
{
    return HostWindow::writeScreenshot(path, pixelRatio);
}

// The program's name for messages and folders.
std::string programName()
{
    return Bundle::main().executableName();
}

bool hasArgument(int argc, char** argv, std::string_view name)
{
    for (int index = 1; index < argc; ++index) {
        const std::string_view argument = argv[index];
        if (argument == name ||
            (argument.starts_with(name) && argument.size() > name.size() && argument[name.size()] == '=')) {
            return true;
        }
    }
    return false;
}

bool hasEnvironment(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Answers of the driver go to a private copy of standard output; anything else that
// writes to standard output (a library, a stray print) lands on standard error and
// cannot break the protocol.
std::FILE* takeStandardOutputForAnswers()
{
    std::fflush(stdout);
    std::cout.flush();
    const int answers = ::dup(STDOUT_FILENO);
    if (answers < 0) return stdout;
    ::dup2(STDERR_FILENO, STDOUT_FILENO);
    std::FILE* stream = ::fdopen(answers, "w");
    return stream ? stream : stdout;
}

// What a later start handed over: a file (a file: URL) or a link.
void openHandedOver(const std::string& text)
{
    const QUrl url(QString::fromStdString(text), QUrl::StrictMode);
    if (url.isLocalFile()) {
        Application::shared().openFile(url.toLocalFile().toStdString());
    } else if (const auto parsed = Url::parse(text)) {
        Application::shared().openUrl(*parsed);
    }
}

std::string fileUrl(const std::filesystem::path& file)
{
    return QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded).toStdString();
}

// Hands the launch's file, else its URL, to the instance running on this data folder.
bool handToRunningInstance(const LaunchOptions& options)
{
    if (options.file) return UrlHandoff::sendToRunningInstance(fileUrl(*options.file));
    return options.url && UrlHandoff::sendToRunningInstance(*options.url);
}

void openLaunchUrl(const LaunchOptions& options)
{
    if (options.file) Application::shared().openFile(*options.file);
    if (!options.url) return;
    if (const auto url = Url::parse(*options.url)) {
        Application::shared().openUrl(*url);
    } else {
        Console::print("Launch: " + *options.url + " is not an absolute URL; ignored");
    }
}

// Whether Qt draws on a display here (xcb, wayland, ...) rather than into memory.
bool hasRealDisplay()
{
    const QString platform = QGuiApplication::platformName();
    return platform != "offscreen" && platform != "minimal";
}

int runAutomation(const LaunchOptions& options, const std::shared_ptr<VirtualMainQueue>& virtualQueue,
                  std::vector<std::string> earlierConsoleLines)
{
    std::FILE* answers = takeStandardOutputForAnswers();
    // On a display the application is shown in a real window as well; the driver, not
    // the window's focus, sends the life cycle.
    // Later starts on this data folder hand their links and files to the driven instance too.
    UrlHandoff handoff;
    handoff.listen([](const std::string& text) { openHandedOver(text); });
    std::unique_ptr<HostWindow> host;
    if (hasRealDisplay()) {
        host = std::make_unique<HostWindow>();
        host->setFollowsLifeCycle(false);
        // On virtual time the frames stay on the virtual queue, where commands let time pass.
        if (!virtualQueue) host->driveFrameClock();
    }
    std::optional<AutomationSession::Options::ShownWindow> shown;
    if (host) {
        HostWindow* window = host.get();
        shown = AutomationSession::Options::ShownWindow{
            [window] { return window->isVisible() && window->isFramePending(); },
            [window] { return window->shownPixelRatio(); },
            [window](const KeyPress& press) { return window->handleKey(press); }};
    }
    AutomationSession session(
        {virtualQueue, true, 2, std::move(earlierConsoleLines), writeKeyWindowScreenshot, std::move(shown)});
    Application::shared().launch();
    if (host) {
        host->attachKeyWindow();
        host->show();
        host->requestActivate();
    }
    Application::shared().becomeActive();
    openLaunchUrl(options);
    AutomationDriver driver(session);
    const int status = virtualQueue ? driver.run(std::cin, answers) : driver.runLive(std::cin, answers);
    std::fflush(answers);
    return status;
}

int runTour(const LaunchOptions& options, const std::shared_ptr<VirtualMainQueue>& virtualQueue,
            const TourScript& tourScript, const std::filesystem::path& directory)
{
    if (!tourScript) {
        std::cerr << programName() << ": this application has no screenshot tour\n";
        return 1;
    }
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) {
        std::cerr << programName() << ": cannot make the tour folder " << directory.string() << " (" << error.message()
                  << ")\n";
        return 1;
    }
    // The application's own console lines would drown the one line that matters here.
    {
        AutomationSession session({virtualQueue, true, 2, {}, writeKeyWindowScreenshot, std::nullopt});
        Application::shared().launch();
        Application::shared().becomeActive();
        openLaunchUrl(options);
        tourScript(session, directory);
    }
    std::size_t pictures = 0;
    for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
        pictures += entry.path().extension() == ".png" ? 1 : 0;
    }
    std::cout << "Wrote " << pictures << " screenshots to " << directory.string() << '\n';
    // Screens released as the process ends print too; the tour is over by then.
    Console::setSink([](const std::string&) {});
    return 0;
}

// The end of the process: the screens and their views first, then every other shared
// instance newest first (a manager before the client it uses), then the queue's pending
// work.
struct EndOfProcess {
    EndOfProcess() = default;
    EndOfProcess(const EndOfProcess&) = delete;
    EndOfProcess& operator=(const EndOfProcess&) = delete;
    ~EndOfProcess()
    {
        SharedInstances::release<Application>();
        SharedInstances::release<IdleTimer>();
        SharedInstances::releaseAll();
        MainQueue::install(nullptr);
    }
};

int runWindow(const LaunchOptions& options)
{
    // `zarvish URL` (or a file to open) while Zarvish runs hands it over and ends.
    if (handToRunningInstance(options)) return 0;
    // The window while it exists; links arrive on the main queue, after it is set.
    HostWindow* shown = nullptr;
    UrlHandoff handoff;
    handoff.listen([&shown](const std::string& text, const std::string& activationToken) {
        if (shown) shown->comeForward(activationToken);
        openHandedOver(text);
    });

    // A window's launch picture is read back from what the last launch drew.
    Image::setRasterCacheFolder(AppPaths::cacheDirectory() / "rasters");
    Application::shared().launch();
    HostWindow host;
    shown = &host;
    host.driveFrameClock();
    host.onFramePainted = [&host, quitAfter = options.quitAfterFirstFrame] {
        // Dropping the callback destroys this closure: nothing of it is read after.
        const auto delay = quitAfter;
        host.onFramePainted = nullptr;
        // Known before the first support mail is asked for, and asked once the window
        // shows: the question is a child process, whose start would delay the first frame.
        MainQueue::main().post([] { MailHandlerLookup::shared().start(); });
        if (!delay) return;
        std::cerr << programName() << ": first frame painted\n" << std::flush;
        MainQueue::main().postAfter(*delay, [] { QGuiApplication::quit(); });
    };
    host.attachKeyWindow();
    host.showRemembering(WindowStateStore(WindowStateStore::defaultFile()));
    host.requestActivate();
    MainQueue::main().post([options] { openLaunchUrl(options); });
    const int status = QGuiApplication::exec();
    // The hand-off outlives the window: a link that still arrives opens no window.
    shown = nullptr;
    return status;
}

}  // namespace

int runApplication(int argc, char** argv, std::function<std::shared_ptr<ApplicationDelegate>()> makeDelegate,
                   TourScript tourScript, FileOpening fileOpening)
{
    const bool headless = hasArgument(argc, argv, "--automation") || hasArgument(argc, argv, "--tour") ||
                          hasArgument(argc, argv, "--help");
    const bool noDisplay = !headless && !hasEnvironment("QT_QPA_PLATFORM") && !hasEnvironment("DISPLAY") &&
                           !hasEnvironment("WAYLAND_DISPLAY");
    if ((headless || noDisplay) && !hasEnvironment("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    QGuiApplication application(argc, argv);
    QGuiApplication::setApplicationName(QString::fromStdString(Bundle::main().executableName()));

    const LaunchOptions::FileOption fileOption{fileOpening.option, fileOpening.help};
    auto parsed = LaunchOptions::parse(argc, argv, fileOption);
    if (const auto* error = std::get_if<LaunchOptions::Error>(&parsed)) {
        std::cerr << error->message << '\n';
        return 2;
    }
    LaunchOptions options = std::get<LaunchOptions>(std::move(parsed));
    if (options.help) {
        std::cout << LaunchOptions::usage(fileOption);
        return 0;
    }
    if (options.file) {
        // Named as the user typed it; handed on from wherever the running instance started.
        if (const auto problem = fileOpening.problem ? fileOpening.problem(*options.file) : std::nullopt) {
            std::cerr << *problem << '\n';
            return 1;
        }
        std::error_code error;
        const auto absolute = std::filesystem::absolute(*options.file, error);
        if (!error) options.file = absolute;
    }

    std::optional<std::filesystem::path> tourDirectory = options.tourDirectory;
    if (noDisplay) {
        if (!tourScript) {
            std::cerr << programName() << ": no display found, so there is no window to open\n";
            return 1;
        }
        tourDirectory = std::filesystem::temp_directory_path() / (programName() + "-tour");
        std::cerr << programName() << ": no display found; writing the screenshot tour to " << tourDirectory->string()
                  << " instead\n";
    }
    if (options.virtualTime && !options.automation && !tourDirectory) {
        std::cerr << programName() << ": --virtual-time needs --automation or --tour\n";
        return 2;
    }

    // Headless runs keep standard output for their answers: what setting up the process
    // prints (an unreadable settings file, say) is held for the driver's `console`.
    auto earlierConsoleLines = std::make_shared<std::vector<std::string>>();
    if (options.automation || tourDirectory) {
        Console::setSink([earlierConsoleLines](const std::string& line) { earlierConsoleLines->push_back(line); });
    }

    // The tour starts as a fresh installation unless told otherwise.
    QTemporaryDir freshData;
    if (tourDirectory && !options.automation && !options.dataDirectory) {
        options.dataDirectory = freshData.path().toStdString();
    }
    options.apply();

    // One process per data folder: a second one would rewrite the store under the first.
    // It hands its link to the running instance, or says why it ends, touching nothing.
    std::string lockProblem;
    const auto dataLock = DataFolderLock::acquire(AppPaths::dataDirectory(), lockProblem);
    if (!dataLock) {
        const bool windowed = !options.automation && !tourDirectory;
        if (windowed && handToRunningInstance(options)) return 0;
        std::cerr << programName() << ": " << lockProblem
                  << (windowed && (options.url || options.file) ? "; the running instance did not take the link" : "")
                  << "; ending without touching it\n";
        return 1;
    }
    if (dataLock->isReadOnly()) {
        setSavesFiles(false);
        Console::print("Data folder: " + lockProblem + "; running on what it holds, nothing will be saved");
    } else {
        // Holding the lock, whatever temporary files are there were left by a killed process.
        removeStaleTemporaryFiles(AppPaths::dataDirectory());
    }
    // Whichever way this function returns, what the process built goes while Qt, the main
    // queue and the lock are still there.
    const EndOfProcess endOfProcess;

    std::shared_ptr<VirtualMainQueue> virtualQueue;
    const bool useVirtualTime = options.virtualTime || (tourDirectory && !options.automation);
    if (useVirtualTime) {
        virtualQueue = std::make_shared<VirtualMainQueue>(options.clockStartSeconds());
        MainQueue::install(virtualQueue);
    } else {
        MainQueue::install(std::make_shared<QtMainQueue>());
    }
    RecordingServices::shared().setRecording(options.automation || tourDirectory.has_value());
    // The tour's decks and house ads come out alike on every run, so are its pictures.
    if (tourDirectory) RandomSeeds::fix(kTourSeed);
    Application::shared().setDelegate(makeDelegate ? makeDelegate() : nullptr);

    int status = 0;
    if (options.automation) {
        status = runAutomation(options, virtualQueue, std::move(*earlierConsoleLines));
    } else if (tourDirectory) {
        status = runTour(options, virtualQueue, tourScript, *tourDirectory);
    } else {
        status = runWindow(options);
    }

    return status;
}

}  // namespace platform
