#pragma once
// A fresh engine per test: no objects, time at zero, an empty data folder, the log captured; the
// screen size a test sets is put back afterwards.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/Engine.h"

namespace citybus::test {

std::string MakeTempDir(const std::string& prefix);

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string dataDir;

private:
    int screenWidth_ = 0, screenHeight_ = 0;
};

}  // namespace citybus::test
