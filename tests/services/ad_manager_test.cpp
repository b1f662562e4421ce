#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/LogSinks.h"
#include "engine/sdk/LocalAnalyticsSdk.h"
#include "engine/sdk/LocalSocialSdk.h"
#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/social.h"
#include "services/AdManager.h"
#include "services/RuntimeInitializer.h"

namespace {

using Duoscope::AdManager;
using Duoscope::RuntimeInitializer;

const char* const kHookCalled = "RuntimeInitializer::InitializeBeforeSceneLoad() called.";
const char* const kSocialMarker = "AdManager: social-network SDK initialisation requested";
const char* const kSocialFailed = "AdManager: the social-network SDK failed to initialise";
const char* const kAfterAdManager = "RuntimeInitializer: AdManager";
const char* const kAnalyticsMarker = "RuntimeInitializer: analytics SDK";

// Stand-in SDKs installed as current, a captured log, and no ad service left
// over from another test.
class Services : public ::testing::Test {
 protected:
  explicit Services(engine::LocalSocialSdkSettings socialSettings = {}) : social(socialSettings) {
    DestroyAdManagers();
    previousSocial = platform::SocialSdk::SetCurrent(&social);
    previousAnalytics = platform::AnalyticsSdk::SetCurrent(&analytics);
  }
  ~Services() override {
    DestroyAdManagers();
    platform::SocialSdk::SetCurrent(previousSocial);
    platform::AnalyticsSdk::SetCurrent(previousAnalytics);
  }
  // Searches again after each Destroy until nothing is found, so several leftovers are removed
  // too. The loop ends only because a destroyed service stops being found at once.
  static void DestroyAdManagers() {
    while (AdManager* manager = platform::FindDataObject<AdManager>()) platform::Destroy(manager);
  }

  /// The lines the game wrote, without the stand-ins' own.
  std::vector<std::string> GameLines() const {
    std::vector<std::string> lines;
    for (const std::string& line : log.Lines()) {
      // rfind with position 0 can match only at the start, so this is a prefix test: a line merely
      // containing "Local" further on is kept.
      if (line.rfind("Local", 0) != 0) lines.push_back(line);
    }
    return lines;
  }
  /// Position of the first line containing `text`, or -1.
  long IndexOf(const std::string& text) const {
    const auto& lines = log.Lines();
    const auto found = std::find_if(lines.begin(), lines.end(),
                                    [&](const std::string& line) { return line.find(text) != std::string::npos; });
    return found == lines.end() ? -1 : static_cast<long>(found - lines.begin());
  }

  // Declared before the scoped sink that refers to it; members are destroyed in reverse, so the
  // sink is uninstalled while the log still exists.
  engine::CapturingLogSink log;
  engine::ScopedLogSink logInstalled{log};
  engine::LocalSocialSdk social;
  engine::LocalAnalyticsSdk analytics;
  platform::SocialSdk* previousSocial = nullptr;
  platform::AnalyticsSdk* previousAnalytics = nullptr;
};

TEST_F(Services, StartUpBringsUpTheAdServiceThenTheAnalyticsSdkInOrder) {
  RuntimeInitializer::InitializeBeforeSceneLoad();

  EXPECT_EQ(GameLines(), (std::vector<std::string>{kHookCalled, kSocialMarker, kAfterAdManager, kAnalyticsMarker}));
  EXPECT_EQ(social.Calls(), (std::vector<std::string>{"IsInitialized", "Init"}));
  EXPECT_EQ(analytics.Calls(), (std::vector<std::string>{"Initialize"}));
  // The marker follows the request; the analytics SDK starts after the ad service.
  EXPECT_LT(IndexOf("LocalSocialSdk"), IndexOf(kSocialMarker));
  EXPECT_LT(IndexOf(kAfterAdManager), IndexOf("LocalAnalyticsSdk"));
  EXPECT_LT(IndexOf("LocalAnalyticsSdk"), IndexOf(kAnalyticsMarker));
  EXPECT_NE(platform::FindDataObject<AdManager>(), nullptr);

  // The SDK finishes later and the service reports the activation then.
  EXPECT_EQ(social.ActivationCount(), 0);
  // Until this call the request is pending, hence zero activations above and one below.
  social.CompletePendingInit();
  EXPECT_EQ(social.ActivationCount(), 1);
  EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), kSocialFailed), 0);
}

TEST_F(Services, TheHookRunsOnceThroughTheStartUpRegistry) {
  // Start-up hooks run once per process; a repeated test run cannot see it again.
  static bool ranBefore = false;
  // exchange returns the old value: false on the first run, which goes on, and true on later ones,
  // which skip.
  if (std::exchange(ranBefore, true)) GTEST_SKIP() << "the start-up hooks already ran in this process";
  Duoscope::RegisterStartupHooks();
  Duoscope::RegisterStartupHooks();
  platform::StartupHooks::RunBeforeFirstScene();
  platform::StartupHooks::RunBeforeFirstScene();

  EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), kHookCalled), 1);
  EXPECT_EQ(analytics.Calls(), (std::vector<std::string>{"Initialize"}));
}

TEST_F(Services, AnInstanceReadTwiceIsTheSameService) {
  AdManager* first = AdManager::Instance();
  EXPECT_EQ(AdManager::Instance(), first);
}

class AlreadyUp : public Services {
 protected:
  AlreadyUp() : Services({.alreadyInitialized = true}) {}
};

TEST_F(AlreadyUp, AnInitialisedSdkOnlyGetsTheActivation) {
  AdManager::Instance()->InitializeManager();

  // No "Init" and no request marker: an SDK that is already up is activated directly, without
  // waiting for a completion.
  EXPECT_EQ(social.Calls(), (std::vector<std::string>{"IsInitialized", "ActivateApp"}));
  EXPECT_EQ(social.ActivationCount(), 1);
  EXPECT_TRUE(GameLines().empty());
}

class FailingSdk : public Services {
 protected:
  FailingSdk() : Services({.failInitialization = true}) {}
};

TEST_F(FailingSdk, AFailedStartIsLoggedAndNothingIsActivated) {
  AdManager::Instance()->InitializeManager();
  social.CompletePendingInit();

  EXPECT_EQ(GameLines(), (std::vector<std::string>{kSocialMarker, kSocialFailed}));
  EXPECT_EQ(social.ActivationCount(), 0);
}

TEST_F(Services, ACompletionAfterTheServiceIsGoneDoesNothing) {
  AdManager::Instance()->InitializeManager();
  // Destroyed between request and completion, so the SDK's late callback must not reach the dead
  // service.
  DestroyAdManagers();
  social.CompletePendingInit();
  social.SetGameShown(false);

  EXPECT_EQ(social.ActivationCount(), 0);
  EXPECT_EQ(std::count(log.Lines().begin(), log.Lines().end(), kSocialFailed), 0);
}

struct ShowCase {
  const char* name;
  const char* skipLine;
  // Captureless lambdas convert to this plain pointer, giving two methods with different
  // parameters one signature.
  void (*show)(AdManager&, AdManager::OnComplete);
};

const ShowCase kShows[] = {
    {"RewardedVideo", "ShowRewardedVideo: skip showing rewarded video",
     [](AdManager& ads, AdManager::OnComplete done) { ads.ShowRewardedVideo(std::move(done)); }},
    {"Interstitial", "ShowInterstitial: skip showing interstitial",
     [](AdManager& ads, AdManager::OnComplete done) { ads.ShowInterstitial(nullptr, std::move(done)); }},
};

class ShowRequests : public Services, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(ShowRequests, ARequestCompletesOnceBeforeItReturns) {
  AdManager& ads = *AdManager::Instance();
  int calls = 0;
  GetParam().show(ads, [&] { ++calls; });
  EXPECT_EQ(calls, 1);

  // An empty callback is not called, and the earlier one is not called again.
  GetParam().show(ads, nullptr);
  EXPECT_EQ(calls, 1);
  // Two lines for two requests: one without a callback is still logged.
  EXPECT_EQ(GameLines(), (std::vector<std::string>{GetParam().skipLine, GetParam().skipLine}));
}

TEST_P(ShowRequests, ACallbackMayMakeTheNextRequest) {
  AdManager& ads = *AdManager::Instance();
  std::vector<std::string> order;
  GetParam().show(ads, [&] {
    order.push_back("first");
    GetParam().show(ads, [&] { order.push_back("second"); });
    order.push_back("first ends");
  });
  // The inner request finishes inside the outer callback; a queued completion would give "first",
  // "first ends", "second" instead.
  EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "first ends"}));
}

// The name becomes the test's suffix, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ShowRequests, ::testing::ValuesIn(kShows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Services, InitInterstitialOnlyLogs) {
  AdManager& ads = *AdManager::Instance();
  ads.InitInterstitial(nullptr);
  ads.ResumePlugins(true);

  EXPECT_EQ(GameLines(), (std::vector<std::string>{"InitInterstitial"}));
  // Getting the instance does not contact the social SDK; in these tests that takes
  // InitializeManager() or the start-up hook.
  EXPECT_TRUE(social.Calls().empty());
}

}  // namespace
