/*
 * Splits the words into positional ones and a map of --name=value options, rejecting malformed or
 * repeated options at once. Commands then consume options with Take or its typed forms, each of
 * which erases the entry, so CheckAllTaken afterwards sees only names no command asked for.
 */
#include "cli/CommandLine.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace vz::cli {

TCommandLine::TCommandLine(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.rfind("--", 0) != 0) {
            positional_.push_back(arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        // A word without '=' is rejected rather than paired with the next word; equals at 2 means
        // "--=x", an empty name.
        if (equals == std::string::npos || equals == 2)
            throw EUsageError("Option " + arg + " needs the form --name=value");
        const std::string name = arg.substr(2, equals - 2);
        if (options_.count(name)) throw EUsageError("Option --" + name + " given twice");
        options_[name] = arg.substr(equals + 1);
    }
}

void TCommandLine::ExpectPositional(std::size_t min, std::size_t max) const {
    if (positional_.size() < min) throw EUsageError("Too few arguments");
    if (positional_.size() > max) throw EUsageError("Unexpected argument: " + positional_[max]);
}

std::optional<std::string> TCommandLine::Take(const std::string& name) {
    const auto found = options_.find(name);
    if (found == options_.end()) return std::nullopt;
    std::string value = found->second;
    options_.erase(found);
    return value;
}

long long ParseInteger(const std::string& text, const std::string& what) {
    if (text.empty()) throw EUsageError(what + " needs a number");
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // strtoll skips leading blanks, hence the text[0] test; *end catches trailing text such as
    // "12x", ERANGE an overflow, and the earlier empty check stops "" from reading as 0.
    if (*end != '\0' || errno == ERANGE || std::isspace(static_cast<unsigned char>(text[0])))
        throw EUsageError(what + " is not a number: " + text);
    return value;
}

int TCommandLine::TakeInt(const std::string& name, int fallback, int min, int max) {
    const std::optional<std::string> text = Take(name);
    if (!text) return fallback;
    const long long value = ParseInteger(*text, "--" + name);
    if (value < min || value > max)
        throw EUsageError("--" + name + " must be in " + std::to_string(min) + ".." +
                          std::to_string(max));
    // The min..max check above keeps this narrowing to int exact.
    return int(value);
}

long long TCommandLine::TakeChoice(const std::string& name, long long fallback,
                                   std::initializer_list<long long> allowed) {
    const std::optional<std::string> text = Take(name);
    if (!text) return fallback;
    const long long value = ParseInteger(*text, "--" + name);
    // Example: TakeFlag given 2 throws "must be one of 0|1".
    if (std::find(allowed.begin(), allowed.end(), value) == allowed.end()) {
        std::string list;
        for (long long a : allowed) {
            if (!list.empty()) list += '|';
            list += std::to_string(a);
        }
        throw EUsageError("--" + name + " must be one of " + list);
    }
    return value;
}

bool TCommandLine::TakeFlag(const std::string& name, bool fallback) {
    // Only 0 or 1 is accepted, not words such as true.
    return TakeChoice(name, fallback ? 1 : 0, {0, 1}) != 0;
}

void TCommandLine::CheckAllTaken() const {
    // Names the alphabetically first leftover, as std::map is ordered.
    if (!options_.empty()) throw EUsageError("Unknown option --" + options_.begin()->first);
}

} // namespace vz::cli
