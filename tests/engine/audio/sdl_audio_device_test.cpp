/*
 * Runs the SDL audio device against SDL's silent driver and against a driver name that does not
 * exist. With the silent driver, a world frame fills the queue and the device's own thread drains
 * it; with the bad name, the caller gets a null device instead. Both tests set SDL_AUDIODRIVER
 * before opening, because SDL picks its driver when audio starts.
 */
#include "engine/audio/SdlAudioDevice.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "engine/audio/NullAudioDevice.h"
#include "support/TestWorld.h"

namespace {

using SdlAudio = testing_support::TestWorld;

TEST_F(SdlAudio, TheDummyDriverOpensPlaysOutOfTheQueueAndCloses) {
  // SDL's silent driver: a device thread that takes samples as a sound card would.
  SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::unique_ptr<engine::SdlAudioDevice> device = engine::SdlAudioDevice::Open();
  ASSERT_NE(device, nullptr);
  EXPECT_GT(device->Frequency(), 0);
  EXPECT_EQ(device->Channels(), 2);
  EXPECT_EQ(&engine::CurrentAudioMixer(), &device->Mixer());

  world.AddSystem(*device);
  Frames(1);
  EXPECT_GT(device->QueuedFrames(), 0);
  // The device's thread drains the queue; a generous wait, not a timing.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Ends once the queue leaves its target size. At the deadline it gives up, so a stalled thread
  // fails the check below instead of hanging.
  while (device->QueuedFrames() == device->TargetFrames() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_LT(device->QueuedFrames(), device->TargetFrames());
  // The world was handed a reference, so the device leaves it before reset destroys it.
  world.RemoveSystem(*device);
  device.reset();
  EXPECT_NE(dynamic_cast<engine::NullAudioMixer*>(&engine::CurrentAudioMixer()), nullptr);
}

TEST_F(SdlAudio, WithoutASoundDeviceTheGameGoesOnSilentlyAfterOneLogLine) {
  SDL_setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  std::unique_ptr<engine::AudioDevice> device = engine::SdlAudioDevice::OpenOrSilent();
  EXPECT_NE(dynamic_cast<engine::NullAudioDevice*>(device.get()), nullptr);
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_NE(log.Lines()[0].find("No sound"), std::string::npos) << log.Lines()[0];
}

}  // namespace
