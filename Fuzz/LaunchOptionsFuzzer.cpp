// The command line: arguments separated by NUL bytes in the input.
#include "FuzzSupport.h"
#include "Platform/Host/LaunchOptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> arguments;
    std::string current;
    for (const char byte : fuzzing::text(data, size)) {
        if (byte == '\0') {
            arguments.push_back(std::move(current));
            current.clear();
        } else {
            current.push_back(byte);
        }
    }
    if (!current.empty()) arguments.push_back(std::move(current));
    const auto parsed = platform::LaunchOptions::parse(arguments);
    if (const auto* options = std::get_if<platform::LaunchOptions>(&parsed)) {
        const auto start = options->clockStartSeconds();
        // Whatever is accepted can be counted in milliseconds.
        if (start < 0 || start > INT64_MAX / 1000) std::abort();
    }
    return 0;
}
