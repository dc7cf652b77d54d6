#pragma once

#include <initializer_list>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace vz::cli {

// Exit codes of vistello-cli.
constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;      // a reader or writer raised; its message on stderr
constexpr int kExitUsage = 2;       // bad usage
constexpr int kExitUnsupported = 3; // no reader or writer for the extension

// Bad usage: the message goes to stderr with the usage text, exit code 2.
class EUsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The arguments after the subcommand's name: words starting with "--" are options
// "--name=value", every other word (negative numbers included) is positional. A
// command takes the options it knows and then calls CheckAllTaken, so a misspelt
// option is bad usage rather than silently ignored.
class TCommandLine {
public:
    explicit TCommandLine(const std::vector<std::string>& args);

    const std::vector<std::string>& Positional() const { return positional_; }
    // EUsageError unless there are at least `min` and at most `max` positional words.
    void ExpectPositional(std::size_t min, std::size_t max) const;

    std::optional<std::string> Take(const std::string& name);
    // An integer option in min..max, `fallback` when absent.
    int TakeInt(const std::string& name, int fallback, int min, int max);
    // An integer option that must be one of `allowed`.
    long long TakeChoice(const std::string& name, long long fallback,
                         std::initializer_list<long long> allowed);
    bool TakeFlag(const std::string& name, bool fallback);

    void CheckAllTaken() const;

private:
    std::vector<std::string> positional_;
    std::map<std::string, std::string> options_;
};

// Whole-text decimal integer; EUsageError naming `what` when the text is not one.
long long ParseInteger(const std::string& text, const std::string& what);

} // namespace vz::cli
