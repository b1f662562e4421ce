/*
 * Brings the services up in a fixed order, ads before analytics, and logs after each step, so the
 * last line logged shows how far start-up got.
 */
#include "services/RuntimeInitializer.h"

#include "platform/analytics.h"
#include "platform/application.h"
#include "platform/log.h"
#include "services/AdManager.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(RuntimeInitializer)

void RuntimeInitializer::Reflect(platform::TypeBuilder<RuntimeInitializer>& /*type*/) {}

void RuntimeInitializer::InitializeBeforeSceneLoad() {
  platform::Log::Format("RuntimeInitializer::InitializeBeforeSceneLoad() called.");
  // Without an instance only this step is skipped; analytics still starts.
  if (AdManager* adManager = AdManager::Instance()) adManager->InitializeManager();
  platform::Log::Info("RuntimeInitializer: AdManager");
  platform::AnalyticsSdk::Current().Initialize();
  platform::Log::Info("RuntimeInitializer: analytics SDK");
}

void RegisterStartupHooks() { platform::StartupHooks::Register(&RuntimeInitializer::InitializeBeforeSceneLoad); }

}  // namespace Duoscope
