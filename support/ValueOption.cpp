/*
 * Matches one argument against an option name by prefix, then tells the two spellings apart by
 * what follows the name: nothing, or an equals sign.
 */
#include "ValueOption.h"

bool takeValueOption(std::string_view name, const std::vector<std::string>& args, std::size_t& index,
                     std::optional<std::string>& value, std::string& error) {
    const std::string_view arg = args[index];
    if (arg.substr(0, name.size()) != name)
        return false;
    if (arg.size() == name.size()) {
        if (index + 1 >= args.size()) {
            error = std::string(name) + " needs a value";
            return true;
        }
        if (value) {
            error = std::string(name) + " given more than once";
            return true;
        }
        value = args[++index];
        return true;
    }
    // The argument is longer than the name here, so the index is valid; "--ports" fails on its
    // 's'.
    if (arg[name.size()] != '=')
        return false;
    if (value) {
        error = std::string(name) + " given more than once";
        return true;
    }
    value = std::string(arg.substr(name.size() + 1));
    return true;
}
