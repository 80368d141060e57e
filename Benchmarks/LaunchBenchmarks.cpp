#include <benchmark/benchmark.h>
#include <poll.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

// Launch and memory of the whole process, against a bare Qt window (BareWindow/) that
// the benchmark builds itself, in the same run and under the same platform plugin:
//
// - launch: from spawning the process to its report of the first painted frame, less
//   the application's fixed one-second block, and the processor time of the whole run
//   (it quits at the first frame); every launch after the first finds the launch
//   picture the first one drew in the data folder's cache, as a player's second launch
//   does;
// - memory: the peak resident size of a process that shows the home for a few seconds
//   after its first frame (a data folder whose onboarding is done), at pixel ratios 1
//   and 3 (QT_SCALE_FACTOR).

extern char** environ;

namespace {

constexpr int kLaunches = 15;
// The application blocks its launch for a fixed second (where an ads SDK would start);
// launch figures leave it out.
constexpr double kLaunchBlockMilliseconds = 1000;
constexpr const char* kFirstFrame = "first frame painted";

struct Run {
    double firstFrameMilliseconds = -1;
    double peakMiB = 0;
    // Processor time (user and system) of the whole process, to its end.
    double processorMilliseconds = 0;
};

// Runs `arguments` with `extraEnvironment`, its standard error read for the first frame
// line and its standard output dropped; waits for its end.
// The off-screen platform with a screen tall enough for the phone at pixel ratio 3, so
// that both windows are the phone's size at every ratio.
std::string platformVariable()
{
    static QTemporaryDir folder;
    static const std::string variable = [] {
        const std::string path = folder.path().toStdString() + "/screen.json";
        if (FILE* file = std::fopen(path.c_str(), "w")) {
            std::fputs(R"({"screens":[{"name":"bench","x":0,"y":0,"width":1400,"height":3000,)"
                       R"("logicalDpi":96,"logicalBaseDpi":96,"dpr":1}]})",
                       file);
            std::fclose(file);
        }
        return "QT_QPA_PLATFORM=offscreen:configfile=" + path;
    }();
    return variable;
}

double highWaterMiB(const std::string& statusFile)
{
    FILE* file = std::fopen(statusFile.c_str(), "r");
    if (!file) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, file)) {
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
    }
    std::fclose(file);
    return kib / 1024.0;
}

Run runProcess(const std::vector<std::string>& arguments, std::vector<std::string> extraEnvironment)
{
    extraEnvironment.push_back(platformVariable());
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    for (const std::string& extra : extraEnvironment) {
        const std::string key = extra.substr(0, extra.find('=') + 1);
        std::erase_if(environment, [&](const std::string& e) { return e.starts_with(key); });
        environment.push_back(extra);
    }
    std::vector<char*> argv, envp;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    envp.push_back(nullptr);

    int errors[2];
    if (pipe(errors) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, errors[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, errors[0]);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    Run run;
    pid_t child = 0;
    const auto start = std::chrono::steady_clock::now();
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(errors[1]);
    if (spawned != 0) {
        close(errors[0]);
        return {};
    }
    std::string seen;
    char buffer[4096];
    const std::string statusFile = "/proc/" + std::to_string(child) + "/status";
    while (true) {
        // The peak is read from the running process (VmHWM): the resource usage that
        // wait4 reports would count the memory of this process, which spawned it.
        run.peakMiB = std::max(run.peakMiB, highWaterMiB(statusFile));
        pollfd readable{errors[0], POLLIN, 0};
        if (poll(&readable, 1, 50) == 0) continue;
        const ssize_t count = read(errors[0], buffer, sizeof buffer);
        if (count <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(count));
        if (run.firstFrameMilliseconds < 0 && seen.find(kFirstFrame) != std::string::npos) {
            run.firstFrameMilliseconds =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        }
    }
    close(errors[0]);
    int status = 0;
    rusage usage{};
    wait4(child, &status, 0, &usage);
    run.processorMilliseconds =
        (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// A data folder in which the onboarding is done, so that a launch goes to the home.
const std::string& preparedDataFolder()
{
    static QTemporaryDir folder;
    static const std::string path = [] {
        const std::string data = folder.path().toStdString();
        const std::string script = data + "/onboarding.jsonl";
        if (FILE* file = std::fopen(script.c_str(), "w")) {
            std::fputs(R"({"cmd":"advance","ms":4000})"
                       "\n",
                       file);
            for (int page = 0; page < 3; ++page) {
                std::fputs(R"({"cmd":"tap","id":"continueButton"})"
                           "\n"
                           R"({"cmd":"advance","ms":800})"
                           "\n",
                           file);
            }
            std::fputs(R"({"cmd":"quit"})"
                       "\n",
                       file);
            std::fclose(file);
        }
        const std::string command = std::string("'") + ZARVISH_BINARY + "' --automation --virtual-time --data-dir '" +
                                    data + "' < '" + script + "' > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) std::fprintf(stderr, "zarvish_benchmarks: onboarding failed\n");
        return data;
    }();
    return path;
}

std::vector<std::string> application(int quitAfter)
{
    return {ZARVISH_BINARY, "--data-dir", preparedDataFolder(), "--quit-after-first-frame", std::to_string(quitAfter)};
}

std::vector<std::string> bareWindow(int quitAfter)
{
    return {ZARVISH_BARE_WINDOW_BINARY, std::to_string(quitAfter)};
}

void BM_LaunchToFirstFrame(benchmark::State& state)
{
    std::vector<double> app, bare, appProcessor, bareProcessor;
    (void)preparedDataFolder();
    for (auto _ : state) {
        // Alternating, so that both meet the same state of the machine and its caches.
        for (int launch = 0; launch < kLaunches; ++launch) {
            const Run ours = runProcess(application(0), {});
            const Run theirs = runProcess(bareWindow(0), {});
            if (ours.firstFrameMilliseconds < 0 || theirs.firstFrameMilliseconds < 0) {
                state.SkipWithError("a process did not report its first frame");
                return;
            }
            app.push_back(ours.firstFrameMilliseconds - kLaunchBlockMilliseconds);
            bare.push_back(theirs.firstFrameMilliseconds);
            appProcessor.push_back(ours.processorMilliseconds);
            bareProcessor.push_back(theirs.processorMilliseconds);
        }
        state.SetIterationTime(median(app) / 1e3);
    }
    state.counters["zarvish_ms"] = median(app);
    state.counters["bare_ms"] = median(bare);
    state.counters["ratio"] = median(app) / median(bare);
    state.counters["zarvish_cpu_ms"] = median(appProcessor);
    state.counters["bare_cpu_ms"] = median(bareProcessor);
}
BENCHMARK(BM_LaunchToFirstFrame)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Peak memory with the home on screen for a few seconds, at pixel ratio `range(0)`.
void BM_PeakMemoryAtHome(benchmark::State& state)
{
    const std::string scale = "QT_SCALE_FACTOR=" + std::to_string(state.range(0));
    Run ours, theirs;
    for (auto _ : state) {
        ours = runProcess(application(5000), {scale});
        theirs = runProcess(bareWindow(1000), {scale});
    }
    state.counters["zarvish_MiB"] = ours.peakMiB;
    state.counters["bare_MiB"] = theirs.peakMiB;
    state.counters["ratio"] = theirs.peakMiB > 0 ? ours.peakMiB / theirs.peakMiB : 0;
}
BENCHMARK(BM_PeakMemoryAtHome)->Arg(1)->Arg(3)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
