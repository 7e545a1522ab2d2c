#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

// True under continuous integration (CI=true), where every test must really run.
inline bool qvRunsUnderCi() {
    const char* ci = std::getenv("CI");
    return ci != nullptr && std::string_view(ci) == "true";
}

// For a test that needs a locale the machine may not have (scripts/bootstrap generates it when run
// as root): on a developer's machine the test is skipped with a note; under CI the missing locale
// fails the test, since a skip there would let a settings file written with a decimal comma pass.
// It returns from the test body.
#define QV_SKIP_WITHOUT_LOCALE(localeName)                                                                   \
    {                                                                                                        \
        if (qvRunsUnderCi()) {                                                                               \
            GTEST_FAIL() << "the " << (localeName)                                                           \
                         << " locale is missing; run scripts/bootstrap as root to generate it";              \
        }                                                                                                    \
        GTEST_SKIP() << "the " << (localeName) << " locale is not installed";                                \
    }
