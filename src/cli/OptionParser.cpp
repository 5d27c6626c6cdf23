/*
 * Parses the words after the program name against a table of option definitions and hands each
 * option found to the caller's callback in order. Long options are matched by name, and short
 * options by their letter, one letter at a time within a word. The first problem found ends the
 * parse and comes back as a one-line message. A callback that returns false ends it too, with no
 * message.
 */
#include "cli/OptionParser.h"

namespace {

const OptionDefinition* FindLong(std::span<const OptionDefinition> definitions, std::string_view name) {
    for (const OptionDefinition& definition : definitions) {
        // The empty check means a definition without a long name never matches, so "--=x", whose
        // name is empty, is reported as unknown.
        if (!definition.longName.empty() && definition.longName == name)
            return &definition;
    }
    return nullptr;
}

const OptionDefinition* FindShort(std::span<const OptionDefinition> definitions, char name) {
    for (const OptionDefinition& definition : definitions) {
        // The same rule applies to short names: a definition whose short name is 0 can never be
        // found.
        if (definition.shortName != 0 && definition.shortName == name)
            return &definition;
    }
    return nullptr;
}

std::string Quoted(std::string_view text) {
    std::string quoted(1, '\'');
    quoted.append(text);
    quoted.push_back('\'');
    return quoted;
}

} // namespace

std::string ParseOptions(std::span<const OptionDefinition> definitions,
                         std::span<const std::string_view> args,
                         const std::function<bool(const OptionFound&)>& take) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Everything after "--" would be an operand, and no program takes one, so any word that
        // follows is an error.
        if (arg == "--") {
            if (i + 1 < args.size())
                return "unexpected argument " + Quoted(args[i + 1]);
            return {};
        }
        if (arg.starts_with("--")) {
            const std::size_t eq = arg.find('=');
            // The name stops before any '='. For example, "--iface=eth0" has eq at 7, so substr(2,
            // 5) gives "iface".
            const std::string_view name =
                arg.substr(2, eq == std::string_view::npos ? std::string_view::npos : eq - 2);
            const std::string spelling = "--" + std::string(name);
            const OptionDefinition* definition = FindLong(definitions, name);
            if (!definition)
                return "unknown option " + Quoted(spelling) + " (see --help)";
            std::string_view value;
            if (eq != std::string_view::npos) {
                if (!definition->takesValue)
                    return "option " + Quoted(spelling) + " takes no value";
                // "--name=" yields an empty value, which still goes to take. TakeInterfaceName is
                // one caller that turns it into an error.
                value = arg.substr(eq + 1);
            } else if (definition->takesValue) {
                if (i + 1 >= args.size())
                    return "option " + Quoted(spelling) + " needs a value";
                value = args[++i];
            }
            // A false return stops the parse with no message of its own, because the caller keeps
            // its own errors.
            if (!take({definition->id, value, spelling}))
                return {};
            continue;
        }
        // A bare "-" or a word that does not start with '-' is an operand.
        if (arg.size() < 2 || arg[0] != '-')
            return "unexpected argument " + Quoted(arg);
        // One or more short options: flags bundled, the last may take a value.
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const std::string spelling{'-', arg[k]};
            const OptionDefinition* definition = FindShort(definitions, arg[k]);
            if (!definition)
                return "unknown option " + Quoted(spelling) + " (see --help)";
            std::string_view value;
            const bool last = k + 1 == arg.size();
            if (definition->takesValue) {
                if (!last) {
                    // The rest of the word is the value. For example, "-ieth0" gives "eth0", and
                    // "-vieth0" first sets the flag and then gives "eth0".
                    value = arg.substr(k + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    return "option " + Quoted(spelling) + " needs a value";
                }
            }
            if (!take({definition->id, value, spelling}))
                return {};
            // The value used up the rest of the word, or the next word, so this word is done.
            if (definition->takesValue)
                break;
        }
    }
    return {};
}

bool TakeInterfaceName(const OptionFound& option, std::vector<std::string>& names, std::string& error) {
    // An empty value can come from "--name=" or from an empty next word.
    if (option.value.empty()) {
        error = "option " + Quoted(option.spelling) + " needs an interface name";
        return false;
    }
    names.emplace_back(option.value);
    return true;
}

std::vector<std::string_view> ArgumentsOf(int argc, char** argv) {
    std::vector<std::string_view> args;
    for (int i = 1; i < argc; ++i)
        args.emplace_back(argv[i]);
    return args;
}
