#include "Platform/Telemetry/CrashReporter.h"

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <string>

#include "Platform/Foundation/Console.h"
#include "Platform/Foundation/FileSystem.h"

namespace platform {

namespace {
constexpr std::array kSignals = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr std::size_t kKeptSeenReports = 10;
constexpr const char* kSeenSuffix = ".seen.txt";

// Everything the handler touches is prepared beforehand in static storage: it must not
// allocate or take a lock.
char reportsFolder[4096];
struct sigaction previousActions[kSignals.size()];
bool installed = false;
alignas(16) char alternateStack[64 * 1024];

const char* signalName(int signal)
{
    switch (signal) {
        case SIGSEGV:
            return "SIGSEGV";
        case SIGABRT:
            return "SIGABRT";
        case SIGBUS:
            return "SIGBUS";
        case SIGFPE:
            return "SIGFPE";
        case SIGILL:
            return "SIGILL";
        default:
            return "signal";
    }
}

// Async-signal-safe text building into a fixed buffer.
struct Text {
    char data[4096 + 128];
    std::size_t length = 0;

    void add(const char* text)
    {
        while (*text && length + 1 < sizeof data) data[length++] = *text++;
        data[length] = '\0';
    }
    void add(long long number)
    {
        char digits[24];
        std::size_t count = 0;
        const bool negative = number < 0;
        unsigned long long value = negative ? 0ULL - static_cast<unsigned long long>(number) : number;
        do {
            digits[count++] = static_cast<char>('0' + value % 10);
            value /= 10;
        } while (value > 0);
        if (negative) add("-");
        while (count > 0 && length + 1 < sizeof data) data[length++] = digits[--count];
        data[length] = '\0';
    }
};

void writeAll(int file, const char* data, std::size_t length)
{
    while (length > 0) {
        const ssize_t written = ::write(file, data, length);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        length -= static_cast<std::size_t>(written);
    }
}

void writeBacktrace(int file)
{
    void* frames[64];
    const int count = ::backtrace(frames, 64);
    ::backtrace_symbols_fd(frames, count, file);
}

void handleFatalSignal(int signal)
{
    const int savedErrno = errno;
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);

    Text path;
    path.add(reportsFolder);
    path.add("/crash-");
    path.add(static_cast<long long>(now.tv_sec));
    path.add("-");
    path.add(static_cast<long long>(::getpid()));
    path.add(".txt");
    const int file = ::open(path.data, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file >= 0) {
        Text report;
        report.add("Crash report\nSignal: ");
        report.add(signalName(signal));
        report.add(" (");
        report.add(static_cast<long long>(signal));
        report.add(")\nTime: ");
        report.add(static_cast<long long>(now.tv_sec));
        report.add(" (seconds since 1970, UTC)\nProcess: ");
        report.add(static_cast<long long>(::getpid()));
        report.add("\nBacktrace:\n");
        writeAll(file, report.data, report.length);
        writeBacktrace(file);
        ::fsync(file);
        ::close(file);
    }
    errno = savedErrno;

    // The default action ends the process as the signal would have without us.
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ::sigaction(signal, &defaultAction, nullptr);
    ::raise(signal);
}

bool isNewReport(const std::string& name)
{
    return name.rfind("crash-", 0) == 0 && name.size() > 4 && name.ends_with(".txt") && !name.ends_with(kSeenSuffix);
}
}  // namespace

void CrashReporter::install(const std::filesystem::path& reportsDirectory)
{
    if (!savesFiles()) return;
    (void)createPrivateFolders(reportsDirectory);
    const std::string folder = reportsDirectory.string();
    if (folder.size() >= sizeof reportsFolder) {
        Console::print("Crash reporter: the folder path is too long: " + folder);
        return;
    }
    // Handlers may already be installed: block them while the path changes.
    sigset_t fatal, previousMask;
    sigemptyset(&fatal);
    for (int signal : kSignals) sigaddset(&fatal, signal);
    ::pthread_sigmask(SIG_BLOCK, &fatal, &previousMask);
    std::memcpy(reportsFolder, folder.c_str(), folder.size() + 1);
    ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
    if (installed) return;

    // backtrace loads its unwinder on first use, which is not safe inside a handler.
    void* warmUp[1];
    (void)::backtrace(warmUp, 1);

    stack_t stack{};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = handleFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
    for (std::size_t index = 0; index < kSignals.size(); ++index) {
        ::sigaction(kSignals[index], &action, &previousActions[index]);
    }
    installed = true;
    Contract::setObserver(noteBrokenContract);
}

void CrashReporter::uninstall()
{
    if (!installed) return;
    for (std::size_t index = 0; index < kSignals.size(); ++index) {
        ::sigaction(kSignals[index], &previousActions[index], nullptr);
    }
    Contract::setObserver(nullptr);
    installed = false;
}

void CrashReporter::noteBrokenContract(const Contract::Breach& breach)
{
    if (!installed) return;
    static std::atomic<int> nextNumber{1};
    const auto seconds = std::time(nullptr);
    const std::string path = std::string(reportsFolder) + "/crash-" + std::to_string(seconds) + "-" +
                             std::to_string(::getpid()) + "-contract" + std::to_string(nextNumber++) + ".txt";
    const int file = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (file < 0) return;
    const std::string report = "Broken contract report\nContract: " + std::string(breach.text) +
                               "\nPlace: " + std::string(breach.file) + ":" + std::to_string(breach.line) +
                               "\nTime: " + std::to_string(seconds) +
                               " (seconds since 1970, UTC)\nProcess: " + std::to_string(::getpid()) + "\nBacktrace:\n";
    writeAll(file, report.data(), report.size());
    writeBacktrace(file);
    ::close(file);
}

bool CrashReporter::isInstalled()
{
    return installed;
}

std::vector<std::filesystem::path> CrashReporter::announceNewReports(const std::filesystem::path& reportsDirectory)
{
    std::vector<std::filesystem::path> fresh;
    std::vector<std::filesystem::path> seen;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(reportsDirectory, error)) {
        if (!entry.is_regular_file(error)) continue;
        const std::string name = entry.path().filename().string();
        if (isNewReport(name)) fresh.push_back(entry.path());
        if (name.rfind("crash-", 0) == 0 && name.ends_with(kSeenSuffix)) seen.push_back(entry.path());
    }
    std::sort(fresh.begin(), fresh.end());

    std::vector<std::filesystem::path> announced;
    for (const auto& report : fresh) {
        auto marked = report;
        marked.replace_extension(kSeenSuffix);
        std::filesystem::rename(report, marked, error);
        // Should the rename fail, the report is still named, under its old name.
        const auto& shown = error ? report : marked;
        Console::print("Crash report from the last run: " + shown.string());
        announced.push_back(shown);
        if (!error) seen.push_back(marked);
    }

    // Names start with the time, so the oldest sort first.
    std::sort(seen.begin(), seen.end());
    if (seen.size() > kKeptSeenReports) {
        for (std::size_t index = 0; index < seen.size() - kKeptSeenReports; ++index) {
            std::filesystem::remove(seen[index], error);
        }
    }
    return announced;
}

}  // namespace platform
