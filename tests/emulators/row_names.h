// SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
// SPDX-License-Identifier: GPL-3.0-or-later

// Lets GoogleTest name a failing table row instead of dumping its bytes.
// The test files keep their rows in the unnamed namespace, where
// GoogleTest's lookup finds this overload.
#pragma once

#include <ostream>
#include <string_view>

namespace {

template <typename Row>
    requires requires(const Row& row) { std::string_view(row.name); }
void PrintTo(const Row& row, std::ostream* out)
{
    *out << row.name;
}

} // namespace
