// Every quorvellane-cli this suite starts writes its backups (and whatever else it keeps for the
// user) into a home of the run's own: HOME and XDG_DATA_HOME point into a temporary folder before
// the first test, and each program started inherits them. No test writes into the real home.
#include "TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdlib.h>

namespace {

class TemporaryHome : public ::testing::Environment {
public:
    void SetUp() override {
        _home = std::make_unique<TempDir>("cli-home");
        ::setenv("HOME", _home->path().c_str(), 1);
        ::setenv("XDG_DATA_HOME", _home->file(".local/share").c_str(), 1);
    }
    void TearDown() override { _home.reset(); }

private:
    std::unique_ptr<TempDir> _home;
};

[[maybe_unused]] ::testing::Environment* const temporaryHome =
    ::testing::AddGlobalTestEnvironment(new TemporaryHome);

} // namespace
