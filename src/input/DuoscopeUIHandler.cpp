#include "input/DuoscopeUIHandler.h"

namespace Duoscope {

DUOSCOPE_DEFINE_COMPONENT(DuoscopeUIHandler)

void DuoscopeUIHandler::Reflect(platform::TypeBuilder<DuoscopeUIHandler>& type) {
  type.Field("target", &DuoscopeUIHandler::target);
}

}  // namespace Duoscope
