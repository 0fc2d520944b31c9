// headless_window.h: the importer loads textures, which need a renderer; this opens a headless one once for the
// whole test program and empties the resource manager before it closes.
#pragma once

#include "platform/core.h"
#include "resources/resource_manager.h"

#include <gtest/gtest.h>

class HeadlessWindow : public ::testing::Environment
{
  public:
    void SetUp() override
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "tile map tests");
    }
    void TearDown() override
    {
        ResourceManager::Instance().UnloadAll();
        CloseWindow();
    }
};

// Inline, so every test file that includes this shares the one registration.
inline const ::testing::Environment* const kHeadlessWindow = ::testing::AddGlobalTestEnvironment(new HeadlessWindow);
