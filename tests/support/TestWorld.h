#pragma once
// A world for scene tests: fixed frame time, scripted input, captured log.

#include <gtest/gtest.h>

#include "engine/core/LogSinks.h"
#include "engine/core/ScriptedInput.h"
#include "engine/core/World.h"
#include "platform/engine.h"

namespace testing_support {

class TestWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  TestWorld() {
    platform::Layers::ResetToDefaults();
    world.SetInput(&input);
  }

  /// Runs `count` frames of the fixed frame time.
  void Frames(int count = 1, double frameDuration = kFrame) { world.StepFrames(count, frameDuration); }

  engine::CapturingLogSink log;
  engine::ScopedLogSink logInstalled{log};
  engine::World world;
  engine::ScriptedInput input;
};

}  // namespace testing_support
