#include "DiscoveryOptionParser.h"

#include "ValueOption.h"

#include <filesystem>
#include <system_error>

namespace {

// A path from the working directory, or the path as given when there is no working directory to
// take it from (it was removed while the program ran in it).
std::string absolutePath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    return error ? path : absolute.string();
}

} // namespace

bool DiscoveryOptionParser::take(const std::vector<std::string>& args, std::size_t& index) {
    // After a fault the value stays as it was: the first fault is the one reported.
    std::string error;
    const bool taken = takeValueOption("--port", args, index, _taken.port, error) ||
                       takeValueOption("--dev-dir", args, index, _taken.devDir, error);
    if (!error.empty() && _error.empty())
        _error = std::move(error);
    return taken;
}

std::optional<DiscoveryOptions> DiscoveryOptionParser::finish() {
    if (failed())
        return std::nullopt;
    if (_taken.port && _taken.devDir)
        _error = "--port and --dev-dir cannot be used together";
    else if (_taken.port && _taken.port->empty())
        _error = "--port needs a path";
    else if (_taken.devDir && _taken.devDir->empty())
        _error = "--dev-dir needs a directory";
    if (failed())
        return std::nullopt;
    DiscoveryOptions options;
    if (_taken.port)
        options.port = absolutePath(*_taken.port);
    if (_taken.devDir)
        options.devDir = absolutePath(*_taken.devDir);
    return options;
}

DiscoveryOptionParser::Result DiscoveryOptionParser::parse(const std::vector<std::string>& args) {
    DiscoveryOptionParser parser;
    for (std::size_t i = 0; i < args.size() && args[i] != "--" && !parser.failed(); ++i)
        parser.take(args, i);
    Result result;
    result.options = parser.finish();
    if (!result.options)
        result.error = parser.error();
    return result;
}
