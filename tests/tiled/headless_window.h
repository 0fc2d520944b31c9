// headless_window.h: the importer loads textures, which need a renderer. Suites that import derive from this
// fixture, which opens a headless window for the suite and closes it again, so suites of other files that open
// their own window run before or after it undisturbed.
#pragma once

#include "platform/core.h"
#include "resources/resource_manager.h"

#include <gtest/gtest.h>

class HeadlessWindowTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        SetHeadlessMode(true);
        InitWindow(64, 64, "tile map tests");
    }
    static void TearDownTestSuite()
    {
        ResourceManager::Instance().UnloadAll(); // textures die with the renderer that made them
        CloseWindow();
    }
};
