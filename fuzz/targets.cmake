# SPDX-FileCopyrightText: 2026 The Quelmar Save State Editor developers
# SPDX-License-Identifier: GPL-3.0-or-later
# The fuzz targets, each fuzz/<name>_fuzzer.cpp with a seed corpus in
# fuzz/corpus/<name>/. Shared by the libFuzzer build (fuzz/CMakeLists.txt)
# and the corpus replay in the test suite (tests/fuzz/CMakeLists.txt).
set(QUELMAR_FUZZ_TARGETS number_text save load)
