#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One command-line option that carries a value, given as "--name VALUE" or as "--name=VALUE". The
// value is kept as the bytes of the command line: a path need not be UTF-8.
//
// Returns false, taking nothing, when args[index] is not this option ("--names" is another one).
// Otherwise takes it with its value, leaves index on the last argument taken and returns true;
// when the value is missing or the option was given before, error says so and value stays as it was.
bool takeValueOption(std::string_view name, const std::vector<std::string>& args, std::size_t& index,
                     std::optional<std::string>& value, std::string& error);
