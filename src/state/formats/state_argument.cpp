// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

#include "state_argument.h"

#include <sys/stat.h>

namespace quelmar {

namespace {

bool exists(const std::string& path)
{
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0;
}

} // namespace

StateArgument splitStateArgument(const std::string& argument)
{
    if (exists(argument))
        return {argument, {}};
    // The first colon, so that a slot of its own may hold one ("Managed/a:b").
    for (std::size_t colon = argument.find(':'); colon != std::string::npos; colon = argument.find(':', colon + 1)) {
        std::string path = argument.substr(0, colon);
        if (colon + 1 < argument.size() && exists(path))
            return {std::move(path), argument.substr(colon + 1)};
    }
    return {argument, {}};
}

std::string joinedArgument(const StateArgument& argument)
{
    return argument.slot.empty() ? argument.path : argument.path + ":" + argument.slot;
}

} // namespace quelmar
