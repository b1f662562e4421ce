#pragma once
// A component that writes every hook it receives into a shared journal.

#include <string>
#include <vector>

#include "platform/engine.h"

namespace testing_support {

class Recorder : public platform::Component {
  DUOSCOPE_COMPONENT(Recorder, platform::Component)
 public:
  Recorder() = default;
  explicit Recorder(std::string label, std::string throwIn = {}) : label(std::move(label)), throwIn(std::move(throwIn)) {}

  /// Every hook of every recorder, as "label:hook", in the order received.
  static inline std::vector<std::string> journal;

  std::string label = "r";
  /// A hook that throws instead of recording.
  std::string throwIn;

 protected:
  void OnCreate() override { Note("create"); }
  void OnEnable() override { Note("enable"); }
  void OnBeforeFirstFrame() override { Note("start"); }
  void OnPhysicsStep() override { Note("physics"); }
  void OnFrame() override { Note("frame"); }
  void OnAfterFrame() override { Note("after"); }
  void OnDisable() override { Note("disable"); }
  void OnDestroy() override { Note("destroy"); }

 private:
  void Note(const std::string& hook) {
    if (hook == throwIn) throw std::runtime_error("boom in " + hook);
    journal.push_back(label + ":" + hook);
  }
};

}  // namespace testing_support
