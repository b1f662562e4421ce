/*
 * Checks the local implementations of the social and analytics SDK interfaces through the calls
 * they record, the events they send back and the lines they log. The social cases drive the SDK
 * through a shared start-up helper, which either activates at once or waits for initialisation to
 * complete. The SDK in use is reached through a static pointer while the object lives on a test's
 * stack, so the pointer is put back before the object goes out of scope. The last case counts on
 * that, since it expects the defaults to answer.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/LogSinks.h"
#include "engine/sdk/LocalAnalyticsSdk.h"
#include "engine/sdk/LocalSocialSdk.h"

namespace {

using engine::LocalAnalyticsSdk;
using engine::LocalSocialSdk;
using Calls = std::vector<std::string>;

class Sdks : public ::testing::Test {
 protected:
  // The start-up sequence: activate when already initialised, else initialise
  // and activate from the completion callback.
  void StartSocial(std::vector<std::string>& events) {
    platform::SocialSdk& sdk = platform::SocialSdk::Current();
    if (sdk.IsInitialized()) {
      sdk.ActivateApp();
      return;
    }
    // Both callbacks hold a reference to events, so the vector has to outlive the SDK's use of
    // them. The completion may run inside Init, which puts "failed" ahead of "requested", or at
    // some later time.
    sdk.Init(
        [&events] {
          // Completion is reported for a failed initialisation too, so the state is asked for
          // again before activating.
          auto& current = platform::SocialSdk::Current();
          if (current.IsInitialized()) {
            current.ActivateApp();
          } else {
            events.push_back("failed");
          }
        },
        [&events](bool shown) { events.push_back(shown ? "shown" : "hidden"); });
    events.push_back("requested");
  }

  engine::CapturingLogSink log;
  // Declared after the sink it installs, so it is built on a live sink and destroyed before it.
  engine::ScopedLogSink logInstalled{log};
  std::vector<std::string> events;
};

TEST_F(Sdks, TheSocialStandInCompletesItsInitialisationLater) {
  LocalSocialSdk sdk({.appId = "from-settings"});
  platform::SocialSdk::SetCurrent(&sdk);
  StartSocial(events);
  EXPECT_TRUE(sdk.HasPendingInit());
  EXPECT_EQ(sdk.ActivationCount(), 0);

  sdk.CompletePendingInit();
  EXPECT_TRUE(sdk.IsInitialized());
  // The first entry is the helper's own check, the third comes from the completion callback, and
  // the last from the expectation just above.
  EXPECT_EQ(sdk.Calls(), (Calls{"IsInitialized", "Init", "IsInitialized", "ActivateApp", "IsInitialized"}));
  EXPECT_EQ(events, (Calls{"requested"}));
  EXPECT_EQ(log.Lines(),
            (Calls{"LocalSocialSdk: Init requested", "LocalSocialSdk: initialised", "LocalSocialSdk: ActivateApp"}));

  // The visibility callback handed to Init stays in use after initialisation has completed.
  sdk.SetGameShown(false);
  sdk.SetGameShown(true);
  EXPECT_EQ(events, (Calls{"requested", "hidden", "shown"}));
  platform::SocialSdk::SetCurrent(nullptr);
}

TEST_F(Sdks, TheSocialStandInCanBeInitialisedAlreadyOrFail) {
  struct Case {
    engine::LocalSocialSdkSettings settings;
    Calls calls;
    Calls events;
    int activations;
  };
  // Built field by field: GCC 12 misreads designated initialisers of these
  // settings (their strings) inside an array as uninitialised.
  auto settings = [](bool alreadyInitialized, bool failInitialization, bool completeInitAtOnce) {
    engine::LocalSocialSdkSettings s;
    s.alreadyInitialized = alreadyInitialized;
    s.failInitialization = failInitialization;
    s.completeInitAtOnce = completeInitAtOnce;
    return s;
  };
  // An SDK that is already initialised skips Init, so nothing is requested. The other two complete
  // inside Init, so "failed" is recorded before the helper gets to add "requested".
  const Case cases[] = {
      {settings(true, false, false), {"IsInitialized", "ActivateApp"}, {}, 1},
      {settings(false, true, true), {"IsInitialized", "Init", "IsInitialized"}, {"failed", "requested"}, 0},
      {settings(false, false, true), {"IsInitialized", "Init", "IsInitialized", "ActivateApp"}, {"requested"}, 1},
  };
  for (const Case& c : cases) {
    LocalSocialSdk sdk(c.settings);
    // The SDK dies at the end of each pass, so the previous one is kept and put back before that.
    platform::SocialSdk* previous = platform::SocialSdk::SetCurrent(&sdk);
    std::vector<std::string> seen;
    StartSocial(seen);
    EXPECT_EQ(sdk.Calls(), c.calls);
    EXPECT_EQ(seen, c.events);
    EXPECT_EQ(sdk.ActivationCount(), c.activations);
    EXPECT_FALSE(sdk.HasPendingInit());
    platform::SocialSdk::SetCurrent(previous);
  }
  EXPECT_TRUE(log.Contains("LocalSocialSdk: initialisation failed"));
}

TEST_F(Sdks, TheAnalyticsStandInRecordsItsInitialisation) {
  struct Case {
    engine::LocalAnalyticsSdkSettings settings;
    bool initialised;
    const char* line;
  };
  auto settings = [](const char* appKey, bool alreadyInitialized, bool failInitialization) {
    engine::LocalAnalyticsSdkSettings s;
    s.appKey = appKey;
    s.alreadyInitialized = alreadyInitialized;
    s.failInitialization = failInitialization;
    return s;
  };
  // Initialising an SDK that is already initialised still records the call and logs a line of its
  // own, while a failure leaves it uninitialised.
  const Case cases[] = {
      {settings("from-settings", false, false), true, "LocalAnalyticsSdk: initialised"},
      {settings("", true, false), true, "LocalAnalyticsSdk: Initialize (already initialised)"},
      {settings("", false, true), false, "LocalAnalyticsSdk: initialisation failed"},
  };
  for (const Case& c : cases) {
    LocalAnalyticsSdk sdk(c.settings);
    platform::AnalyticsSdk::SetCurrent(&sdk);
    // The fixture's sink serves every pass of the loop, and the comparison below wants the lines
    // of this case alone.
    log.Clear();
    platform::AnalyticsSdk::Current().Initialize();
    EXPECT_EQ(sdk.Calls(), (Calls{"Initialize"}));
    EXPECT_EQ(sdk.IsInitialized(), c.initialised);
    EXPECT_EQ(log.Lines(), (Calls{c.line}));
    platform::AnalyticsSdk::SetCurrent(nullptr);
  }
}

TEST_F(Sdks, WithNothingInstalledTheStandInsServe) {
  // The pointer form of dynamic_cast gives null for an object of another type, so a non-null
  // result proves which implementation answers.
  EXPECT_NE(dynamic_cast<LocalSocialSdk*>(&platform::SocialSdk::Current()), nullptr);
  EXPECT_NE(dynamic_cast<LocalAnalyticsSdk*>(&platform::AnalyticsSdk::Current()), nullptr);
}

}  // namespace
