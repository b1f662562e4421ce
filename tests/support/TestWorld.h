#pragma once
// A world for scene tests: fixed frame time, scripted input, captured log, in
// a context of its own, so that what a test changes (the screen size, layers,
// objects) goes with it, even when an assertion stops the test.

#include <gtest/gtest.h>

#include "engine/core/Context.h"
#include "engine/core/LogSinks.h"
#include "engine/core/ScriptedInput.h"
#include "engine/core/World.h"
#include "platform/engine.h"

namespace testing_support {

class TestWorld : public ::testing::Test {
 protected:
  static constexpr double kFrame = 1.0 / 60.0;

  TestWorld() { world.SetInput(&input); }

  /// Runs `count` frames of the fixed frame time.
  void Frames(int count = 1, double frameDuration = kFrame) { world.StepFrames(count, frameDuration); }

  engine::ScopedContext context;
  engine::CapturingLogSink log;
  engine::ScopedLogSink logInstalled{log};
  engine::World world;
  engine::ScriptedInput input;
};

}  // namespace testing_support
