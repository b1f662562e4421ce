/*
 * Defines the recorder component and reflects its label and throwing hook by name.
 */
#include "engine/core/Recorder.h"

namespace testing_support {

DUOSCOPE_DEFINE_COMPONENT(Recorder)

void Recorder::Reflect(platform::TypeBuilder<Recorder>& type) {
  type.Field("label", &Recorder::label).Field("throwIn", &Recorder::throwIn);
}

}  // namespace testing_support
